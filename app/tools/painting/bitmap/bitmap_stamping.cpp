// The bitmap brush's stamps along a stroke: their size, step, angle and flow,
// the keyed randoms, the walk that places them, the placement of each stamp
// and the re-render of a smoothed or tapered stroke at pen up.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_helpers.h"
#include "app/cells/paint_cell_nav.h"
#include "app/tools/base/cell_pass.h"
#include "app/tools/base/dab_rendering.h"
#include "app/tools/base/tool_properties.h"
#include "app/tools/base/tool_services.h"
#include "app/tools/painting/bitmap/bitmap_brush.h"
#include "app/tools/painting/pencil/transit_coverage.h"
#include "framework/core/job_group.h"
#include "framework/core/progress.h"
#include "framework/imaging/image_copy.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/raster.h"
#include "platform/clock.h"

namespace {

// Angles in the stamp code are kept in turns, 1.0 being a full circle, and are multiplied by this
// just before a sine or cosine is taken.
constexpr float kTwoPi = 6.2831855f;
// Smoothing and taper below this are off: the live stamps are final.
constexpr float kReRenderThreshold = 0.006f;
// No grain band below this many rows.
constexpr int32_t kLeastGrainBandRows = 8;
// RunBands passes this as the minimum band height. With 13 rows and 8 workers an even split would
// give 1 row per band; this raises it to 4 rows, so 4 bands.
constexpr int32_t kLeastStampBandRows = 4;
// Stamps of no more rows are not worth a job group.
constexpr int32_t kLargestInlineRows = 12;
constexpr uint32_t kRefreshMs = 200;

// Turns into [0, 1): fmod, plus 1 when negative.
float WrapTurns(float turns) {
  // fmod keeps the sign of its input: -0.25 stays -0.25 here and becomes 0.75 on the next line.
  float t = std::fmod(turns, 1.0f);
  if (t < 0.0f) t += 1.0f;
  // A tiny negative such as -1e-9 plus 1 rounds to exactly 1.0 in float, which would break the
  // half-open range, so it is folded back to 0.
  return t >= 1.0f ? 0.0f : t;
}
// A turn into -0.5..0.5.
float WrapHalf(float turn) { return turn - std::floor(turn + 0.5f); }

float LengthOf(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
// A zero vector comes back unchanged instead of being divided by zero. The walk relies on this: it
// tests for a direction of exactly 0, 0.
Vec2 Normalised(Vec2 v) {
  const float length = LengthOf(v);
  return length > 0.0f ? DivideVec2(v, length) : v;
}
Vec2 PositionOf(const StrokeSample& s) { return Vec2{s.x, s.y}; }

// The Catmull-Rom curve of one piece from a to b, its outer control points
// moved to the piece's own length so that it does not overshoot.
struct PieceCurve {
  // The outer points shape the tangents; the piece itself runs from a at u = 0 to b at u = 1.
  // length is the straight distance from a to b, not the length of the curve.
  Vec2 before, a, b, after;
  float length;
  Vec2 At(float u) const { return CatmullRomPoint(before, a, b, after, u); }
};
// Each outer point keeps its direction from the piece but is put at the piece's own length. With a
// at (0,0), b at (10,0) and before at (-40,0), before is scaled by 10/40 and lands at (-10,0). An
// outer point that coincides with its neighbour is left there, which avoids a division by zero.
PieceCurve MakePieceCurve(Vec2 before, Vec2 a, Vec2 b, Vec2 after) {
  const float length = LengthOf(SubtractVec2(b, a));
  const float lengthBefore = LengthOf(SubtractVec2(a, before));
  if (lengthBefore > 0.0f) before = SubtractVec2(a, ScaleVec2(SubtractVec2(a, before), length / lengthBefore));
  const float lengthAfter = LengthOf(SubtractVec2(after, b));
  if (lengthAfter > 0.0f) after = AddVec2(b, ScaleVec2(SubtractVec2(after, b), length / lengthAfter));
  return PieceCurve{before, a, b, after, length};
}

// The wheel value last applied, one for the whole program: symmetry copies
// and the tool itself see the same wheel.
float gLastWheel = 1.0f;
// The direction-following anchor of the current stroke, shared the same way.
float gDirectionAnchor = 0.0f;
// Whether the re-render of the current stroke runs; the first copy decides
// for the others.
int32_t gReRenderRuns = 0;

// Adapter between the untyped job callback and the member function. It reads the band through a
// pointer, so the record must stay in place until the item has run; RunBands sees to that by
// waiting.
ResultCode MainBandItem(void* tool, void* job) {
  const auto* band = static_cast<const StampBandJob*>(job);
  static_cast<CBitmapBrush*>(tool)->StampMainBand(band->target, band->rect, band->firstRow, band->endRow,
                                                  band->maskScale, band->stampSine, band->stampCosine,
                                                  band->textureSine, band->textureCosine, *band, band->measureOnly);
  return kResultSuccess;
}
ResultCode PickUpBandItem(void* tool, void* job) {
  const auto* band = static_cast<const StampBandJob*>(job);
  static_cast<CBitmapBrush*>(tool)->StampPickUpBand(band->target, band->firstRow, band->endRow, band->maskScale,
                                                    band->stampSine, band->stampCosine);
  return kResultSuccess;
}
ResultCode FadeBandItem(void* tool, void* job) {
  const auto* band = static_cast<const StampBandJob*>(job);
  // firstRow and endRow count from the top of the rectangle, and StampFadeBand takes a ready
  // rectangle, so the row range is turned into absolute rows here. The other two passes hand the
  // row numbers on as they are.
  Rect rows = band->rect;
  rows.top = band->rect.top + band->firstRow;
  rows.bottom = band->rect.top + band->endRow;
  static_cast<CBitmapBrush*>(tool)->StampFadeBand(rows);
  return kResultSuccess;
}

}  // namespace

// A hash without state: the same seed and key give the same number in 0..65535, in whatever order
// stamps are drawn. That lets a replayed stamp find its own jitter again. A nonzero scatter mixes
// the key differently, so one key yields a second, separate number. The unsigned products wrap on
// overflow, which is well defined and part of the mixing.
uint32_t CBitmapBrush::KeyedRandom(uint32_t seed, uint32_t key, int32_t scatter) {
  const uint32_t a = scatter != 0 ? key * 2140130000u : key * 214013u;
  const uint32_t b = scatter != 0 ? key * 10000u + 0x9E3779B9u : key + 0x9E3779B9u;
  const uint32_t h = (a + seed + 0x9E3779B9u) * b * 0xD5B132B9u;
  return ((h >> 16) ^ h) & 0xFFFFu;
}

void CBitmapBrush::SplitBands(int32_t rows, int32_t workers, int32_t threaded, int32_t minRows, int32_t* bands,
                              int32_t* rowsPerBand) {
  // Short stamps, a single worker or threading switched off give one band with every row; a
  // negative row count becomes 0.
  if (threaded == 0 || workers <= 1 || rows <= kLargestInlineRows) {
    *bands = 1;
    *rowsPerBand = std::max(rows, 0);
    return;
  }
  // j - 1 is the number of bands aimed at: two per worker, capped at 15. Four workers give j = 9
  // and so 8 bands; eight or more give 15.
  const int32_t j = 2 * workers < 15 ? 2 * workers + 1 : 16;
  // The added 1 rounds the height up so that the bands cover all rows. 100 rows for 8 bands give
  // 100 / 8 + 1 = 13 rows per band; seven bands take 91 rows and the last one the remaining 9.
  const int32_t per = std::max(rows / (j - 1) + 1, minRows);
  *rowsPerBand = per;
  *bands = (rows + per - 1) / per;
}

float CBitmapBrush::GetSizeInPixels(const StrokeSample* sample) {
  const float s = size;
  const float p = sample->pressure;
  // Blends the full size with the pressure-scaled one. With size 0.5 and pressure 0.5, an
  // independence of 0 gives 0.25 and an independence of 1 gives 0.5, as if pressure did not count.
  const float e = (s - p * s) * sizeIndependence + p * s;
  const float pixels = GetMinSize() + (GetMaxSize() - GetMinSize()) * e;
  // Stored before the lower limit of 2 pixels is applied, so it can be smaller than the returned
  // value. Each call overwrites it, including calls made just to work out a spacing.
  lastStampSize = pixels;
  return std::max(pixels, 2.0f);
}

// The step grows with the square of the spacing setting: at 0.418 it is 0.5 * 0.5 = a quarter of
// the stamp size. It has a floor of one pixel, or of one mask pixel as drawn when the mask is
// enlarged: a 100 pixel mask drawn at 200 steps by at least 2. Since the result is at least 1,
// callers can divide and compare with it freely.
float CBitmapBrush::GetDabSpacing(float sizeInPixels) {
  const int32_t w = std::max((shapeMask.GetWidth() + shapeMask.GetHeight()) / 2, 10);
  const float c = sizeInPixels / static_cast<float>(w);
  const float r = (spacing + 0.082f) * (spacing + 0.082f) * sizeInPixels;
  return c > 1.0f ? std::max(r, c) : std::max(r, 1.0f);
}

// Builds the angle in turns from the fixed angle, the stroke's random turn and the pen's rotation,
// then maps it to radians, falling from pi at 0 towards 0 at a full turn.
float CBitmapBrush::GetStylusDirection(float /*unused*/) {
  float a = fixedAngle;
  // No canvas counts as a document canvas here. On a canvas with a nonzero mode word the random
  // turn is left out.
  const int32_t documentCanvas = canvas == nullptr || canvas->GetModeWord() == 0;
  if (randomAngle != 0 && documentCanvas)
    a = WrapTurns(a + static_cast<float>(KeyedRandom(randoms[3].z, static_cast<uint32_t>(strokeCount), 0)) / 65536.0f -
                  0.5f);
  const float ra = LookupModulation(kModulationRotation, kPropertyBrushAngle);
  // A negative amount takes off one extra whole turn, which WrapTurns removes again. So rotation
  // 0.25 lowers the angle by 0.25 at amount 1 and raises it by 0.25 at amount -1.
  if (ra > kNoModulation) a -= std::fmod(currentState.point.rotation, 1.0f) * ra + (ra > 0.0f ? 0.0f : 1.0f);
  a = WrapTurns(a);
  return (1.0f - a) * 3.14159265f;
}

// Prepares the state PaintStamp reads: the random seeds, the stamp's flow and its angle. It must
// run once per stamp, after currentState is set and before PaintStamp, because directionState and
// smoothedAngle build on the stamp before.
void CBitmapBrush::ApplyPressureModulation() {
  const StrokePoint& point = currentState.point;
  if (segmentCount == 0) {
    // A replayed stroke on a document draws the same stamps; a proxy canvas
    // draws the same ones every stroke.
    const uint32_t c = canvas != nullptr && canvas->GetModeWord() != 0 ? 1u : static_cast<uint32_t>(strokeCount);
    // Different multipliers give the five generators different seeds from one stroke number. The
    // product is formed in 64 bits and then cut to 32.
    const uint32_t factors[5] = {1, 3, 4, 5, 6};
    for (int32_t k = 0; k < 5; ++k) {
      const uint64_t m = uint64_t{c} * factors[k];
      randoms[k].Seed(static_cast<uint32_t>(m * 65536u), static_cast<uint32_t>(m * 256u));
    }
    textureOffset = Vec2{};
  }

  if (point.wheel != gLastWheel) {
    const ModulationRow& row = modulationRows[kModulationWheel];
    for (int32_t i = 0; i < row.count; ++i) {
      // Written as a negated comparison so that a row without a modulation, or with a NaN amount,
      // is skipped. An amount of 0 leaves the property alone instead of setting it to 0.
      const float a = row.data[i].amount;
      if (!(a > kNoModulation) || a == 0.0f) continue;
      // A positive amount rises from 0 with the wheel, a negative one falls from 1: with the wheel
      // at 0.6, amount 0.5 gives 0.3 and amount -0.5 gives 0.7.
      float f = a > 0.0f ? a * point.wheel : 1.0f + a * point.wheel;
      f = std::clamp(f, 0.0f, 1.0f);
      // Values within a hundredth of either end snap to it, so the wheel can reach exactly 0 and
      // 1.
      if (f < 0.01f) f = 0.0f;
      if (f > 0.99f) f = 1.0f;
      (void)SetProperty(row.data[i].propertyId, f);
    }
    gLastWheel = point.wheel;
  }

  // Worked out after the wheel has set its properties, so that a size or spacing changed there
  // counts for this stamp already. Below it decides how much of a turn one step may take.
  const float q = GetDabSpacing(GetSizeInPixels(&point));

  float angle = fixedAngle;
  const float ra = LookupModulation(kModulationRotation, kPropertyBrushAngle);
  const float rt = LookupModulation(kModulationAzimuth, kPropertyBrushAngle);
  if (ra > kNoModulation) angle -= std::fmod(point.rotation, 1.0f) * ra + (ra > 0.0f ? 0.0f : 1.0f);
  if (rt > kNoModulation) angle += point.azimuth * rt + (rt > 0.0f ? 0.0f : 1.0f);
  // The quarter turn is part of what stampAngle means from here on. PaintStamp takes it back: a
  // plain fixed angle of 0 becomes 0.25 here, and 1.25 - 0.25 there is a whole turn, so the mask
  // lies unturned.
  angle = WrapTurns(angle + 0.25f);

  const float u = flow * point.pressure;
  // The same blend as for the size: flow 0.8 at pressure 0.5 and independence 0.5 gives 0.4 * 0.5
  // + 0.4 = 0.6.
  stampFlow = (flow - u) * flowIndependence + u;

  float h = 0.0f;
  if (directionFollowing != 0.0f) {
    const float d = directionFollowing;
    const float b = std::atan2(currentState.direction.y, currentState.direction.x) / kTwoPi;
    // directionState.x is the stroke direction followed so far and y the turn built up since the
    // start. The anchor holds the starting direction's share, so the first stamp is already
    // aligned with the stroke.
    if (segmentCount == 0) {
      directionState = Vec2{b, 0.0f};
      gDirectionAnchor = d * b;
    }
    // Takes the short way round: from 0.45 to -0.45 the difference is -0.9, which wraps to a turn
    // of 0.1.
    float e = WrapHalf(b - directionState.x);
    // Close stamps give noisy directions, so a step under 10 pixels follows just a part of the
    // turn: a step of 2 takes a fifth. x moves by that part alone, which leaves the rest to be
    // followed by later stamps.
    if (segmentCount != 0 && q < 10.0f) {
      e *= q / 10.0f;
      directionState.x += e;
    } else {
      directionState.x = b;
    }
    // Added up without wrapping, so a partial following stays continuous when the stroke goes
    // round: at 0.5, a full circle turns the stamp by half a turn with no jump on the way.
    directionState.y += d * e;
    angle = WrapTurns(directionState.y + gDirectionAnchor + angle);
    h = d * e * 0.5f;
  }

  // Keyed by strokeCount, not segmentCount, so this turn belongs to the stroke; the jitter that
  // varies from stamp to stamp is added in PaintStamp.
  if (randomAngle != 0)
    angle = WrapTurns(static_cast<float>(KeyedRandom(randoms[3].z, static_cast<uint32_t>(strokeCount), 0)) / 65536.0f -
                      0.5f + angle);

  if (segmentCount > 0) {
    // k sets how slowly the angle follows. A step of 2 gives k = 3, so a third of the new angle
    // counts; from a step of 6 up, or at a corner, k is 1 and the new angle is taken whole.
    const float k = point.corner != 0 ? 1.0f : 4.0f - std::min(q * 0.5f, 3.0f);
    // Brings the angle within half a turn of the smoothed one before averaging. With smoothed 0.9
    // and new 0.1, the new one becomes 1.1, and k = 3 gives 0.967; a plain average would swing
    // back through half the circle.
    if (angle - smoothedAngle > 0.5f)
      angle -= 1.0f;
    else if (smoothedAngle - angle > 0.5f)
      angle += 1.0f;
    angle = WrapTurns(smoothedAngle * (k - 1.0f) / k + angle / k);
  }

  stampPosition = PositionOf(point);
  smoothedAngle = angle;
  // Half of this step's turn goes into the drawn angle but not into smoothedAngle, so it does not
  // build up from stamp to stamp.
  stampAngle = WrapTurns(h + angle);
}

// ---- the walk ----

void CBitmapBrush::SetStampNormals() {
  // Without a fixed angle the normal is the direction turned by a quarter: (1,0) gives (0,1).
  if (fixedAngleOn == 0) {
    previousState.normal = Vec2{-previousState.direction.y, previousState.direction.x};
    currentState.normal = Vec2{-currentState.direction.y, currentState.direction.x};
  } else {
    // The old normal is handed on, so this must run once for a stamp; a second call would make
    // both normals equal.
    previousState.normal = currentState.normal;
    const float a = (GetFixedAngle() + 1.75f - currentState.point.azimuth) * kTwoPi;
    currentState.normal = Vec2{std::sin(a), std::cos(a)};
  }
}

// Finds the next stamp along the path. 1 means one is placed and the caller may ask again; 0 means
// the path needs more points. dabCount is the place reached: its whole part is the piece, its
// fraction the position on it.
int32_t CBitmapBrush::InterpolateStroke(CCanvas* c) {
  if (strokePath.count <= 3 && moveCount <= 3) return 0;
  const CCanvas* view = c != nullptr ? c : canvas;
  const float zoom = view != nullptr && view->zoom > 0.0f ? view->zoom : 1.0f;
  for (;;) {
    // A piece needs a point before it and one after it, so the walk stops at three points and
    // keeps them for later input.
    if (strokePath.count <= 3) return 0;
    int32_t emitted = 0;
    if (dabCount < static_cast<float>(strokePath.count - 1)) emitted = WalkStampPiece(zoom);
    // The path keeps one point before the piece being walked.
    if (dabCount >= 2.0f) {
      // Dropping the first point shifts the indices down by one, so dabCount goes down with them:
      // 2.3 becomes 1.3, the same place on the path.
      strokePath.RemoveAt(0);
      dabCount -= 1.0f;
    }
    if (emitted != 0) return 1;
  }
}

// Creeps along one piece in tiny steps, adding up dabDistance until a stamp is due. That distance
// is a member, so it carries over from piece to piece and the spacing does not restart at a path
// point.
int32_t CBitmapBrush::WalkStampPiece(float zoom) {
  const int32_t last = strokePath.count - 1;
  const auto i = static_cast<int32_t>(dabCount);
  const float t = dabCount - static_cast<float>(i);
  StrokePoint* points = strokePath.data;
  StrokePoint p0 = points[std::max(i - 1, 0)];
  const StrokePoint p1 = points[i];
  const StrokePoint p2 = points[std::min(i + 1, last)];
  // A reference, because the corner mark set below has to stay in the path: the later pieces find
  // it when this point has become their p2.
  StrokePoint& p3Stored = points[std::min(i + 2, last)];
  // Where the path turns back at p2, the next piece starts a corner.
  {
    const Vec2 a = PositionOf(p1);
    const Vec2 b = PositionOf(p2);
    const Vec2 d = PositionOf(p3Stored);
    const float ab = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    const float bd = (d.x - b.x) * (d.x - b.x) + (d.y - b.y) * (d.y - b.y);
    const float ad = (d.x - a.x) * (d.x - a.x) + (d.y - a.y) * (d.y - a.y);
    // The lengths are squared, so by the law of cosines this holds when the angle at p2 is under
    // 90 degrees. Going (0,0), (10,0), (5,5) gives 100 + 50 > 50, a corner; going straight on to
    // (20,0) gives 100 + 100 against 400, none. Nearly coincident points are left out, as they
    // have no usable angle.
    if (ab > 0.0001f && bd > 0.0001f && ab + bd > ad) p3Stored.corner = 1;
  }
  StrokePoint p3 = p3Stored;
  // At a corner the outer point is replaced by the mirror image of the piece's other end, so the
  // curve there runs straight along the piece instead of bending towards a point beyond the turn.
  if (p2.corner != 0) p0 = StrokePoint(p1 * 2.0f - p2);
  if (p3.corner != 0) p3 = StrokePoint(p2 * 2.0f - p1);

  const PieceCurve piece = MakePieceCurve(PositionOf(p0), PositionOf(p1), PositionOf(p2), PositionOf(p3));
  const float length = piece.length;
  const auto curve = [&](float u) { return piece.At(u); };

  StrokeSample sized = p1;
  sized.pressure = std::clamp(p1.pressure + (p2.pressure - p1.pressure) * t, 0.0f, 1.0f);
  // One step for the whole call, sized by the pressure at the place where the walk resumes.
  const float step = GetDabSpacing(GetSizeInPixels(&sized));

  const float probe = std::max(zoom, 1.0f) / 10000.0f;
  // Measures how fast the curve moves at one place on the piece, to turn a wanted distance into a
  // step of u. A straight, even piece of length 10 at zoom 1 covers 0.001 in a probe of 0.0001, so
  // delta is 0.1 / 40 = 0.0025, a fortieth of a pixel per step.
  const float reach = LengthOf(SubtractVec2(curve(0.375f + probe), curve(0.375f)));
  // A curve that does not move gets a huge ratio, so that one step ends the piece.
  const float ratio = reach > 0.0f ? probe / reach : 1000000.0f;
  const float delta = ratio / (40.0f * zoom);
  float u = t;
  // For a piece of practically no length the walk starts just before its end and takes a single
  // step.
  if (length < 0.0002f) u = std::max(1.0f - 0.9f * delta, 0.0f);
  Vec2 previous = curve(u);
  while (u < 1.0f) {
    u = std::min(u + delta, 1.0f);
    const Vec2 at = curve(u);
    dabDistance += LengthOf(SubtractVec2(at, previous));
    previous = at;
    // 4 / zoom canvas units are 4 pixels on screen: at zoom 2, 2 canvas pixels are enough to give
    // the stroke a direction.
    if (segmentCount == 0 && dabDistance > 4.0f / zoom) {
      // The first stamp goes down where the pen did, as soon as the stroke
      // has a direction, without waiting for a whole step.
      const Vec2 d = Normalised(SubtractVec2(PositionOf(pointBeforeLast), PositionOf(lookAheadPoints[0])));
      currentState.direction = d;
      previousState.direction = d;
      SetStampNormals();
      // Unlike the normal case below, dabDistance is not reset, so what has been walked counts
      // towards the second stamp.
      dabCount = static_cast<float>(i) + u;
      return 1;
    }
    if (dabDistance >= step) {
      // Starts as a copy of p2 for the fields that are not interpolated; position, pressure and
      // tilt are then set for the place on the curve.
      StrokePoint point = p2;
      point.x = at.x;
      point.y = at.y;
      point.pressure = std::max(p1.pressure + (p2.pressure - p1.pressure) * u, 0.0f);
      point.tilt = std::clamp(p1.tilt + (p2.tilt - p1.tilt) * u, 0.0f, 1.0f);
      point.penData = 0;
      point.corner = p2.corner;
      if (segmentCount > 0) {
        previousState.direction = currentState.direction;
        // The old direction, a unit vector, is weighted by the inertia against the real move in
        // pixels. An inertia of 5 with a step of 4 leaves a weight of 3; large steps and corners
        // bring it to 0, so the direction turns at once.
        const float inertia = p2.corner != 0 ? 0.0f : std::max(GetDirectionInertia() - step / 2.0f, 0.0f);
        currentState.direction = Normalised(AddVec2(SubtractVec2(PositionOf(point), PositionOf(currentState.point)),
                                                    ScaleVec2(previousState.direction, inertia)));
        // Without a direction yet, the previous state takes the new one, so that its normal does
        // not come out as zero.
        if (previousState.direction.x == 0.0f && previousState.direction.y == 0.0f)
          previousState.direction = currentState.direction;
      } else {
        const Vec2 d = Normalised(SubtractVec2(PositionOf(pointBeforeLast), PositionOf(point)));
        currentState.direction = d;
        previousState.direction = d;
      }
      SetStampNormals();
      lookAheadPoints[0] = point;
      dabDistance = 0.0f;
      dabCount = static_cast<float>(i) + u;
      return 1;
    }
  }
  // The piece is used up. A whole number makes the next call start the next piece at its
  // beginning.
  dabCount = static_cast<float>(i + 1);
  return 0;
}

// ---- the stroke ----

void CBitmapBrush::BeginStamps(Rect* rect) {
  *rect = Rect{};
  // Both midpoints start at the same place, so the first stamp adds no length to the stroke.
  currentMidpoint = PositionOf(currentState.point);
  previousMidpoint = currentMidpoint;
  replaying = 0;
  stampHistory.Free();
  textureOffset = Vec2{};
  stampPosition = currentMidpoint;
  previousStampPosition = currentMidpoint;
  colourImageDirty = 1;
}

// When this is 0 the stamps drawn during the stroke are provisional, and NewStroke draws them
// again from stampHistory.
int32_t CBitmapBrush::StampsAreFinal() const {
  return smoothing < kReRenderThreshold && taper < kReRenderThreshold ? 1 : 0;
}

ResultCode CBitmapBrush::StrokeBegin(CanvasOpRecord* target, Rect* rect) {
  // The base's pen loop begins a stroke with StrokeBegin alone: the brush's
  // first stamp is part of its beginning.
  BeginStamps(rect);
  // With the counters still at 0 StrokeContinue goes through BeginStamps once more, which sets the
  // same values again.
  return StrokeContinue(target, rect);
}

ResultCode CBitmapBrush::StrokeContinue(CanvasOpRecord* target, Rect* rect) {
  // The finish of a stroke may bring its first stamp without a beginning.
  if (segmentCount == 0 && replaying == 0 && stampHistory.count == 0 && strokeLength == 0.0f) {
    Rect ignored;
    BeginStamps(&ignored);
  }
  return PaintStamp(target, rect, 0, StampsAreFinal());
}

ResultCode CBitmapBrush::StrokeEnd(CanvasOpRecord* target, Rect* rect) {
  // With more than one stamp the last is an ordinary one and the history stays for NewStroke. A
  // single stamp is drawn as final and its history freed, so there is nothing to re-render.
  if (stampHistory.count > 1) return StrokeContinue(target, rect);
  if (segmentCount == 0) BeginStamps(rect);
  const ResultCode code = PaintStamp(target, rect, 0, 1);
  stampHistory.Free();
  return code;
}

// Ends a stroke at pen up: the last move is taken in, the stroke is recorded, the remaining points
// are drawn, and a stroke that has no stamp yet gets one. kResultHandled counts as success
// throughout.
ResultCode CBitmapBrush::ProcessStroke(CCanvas* c, CanvasOpRecord* target, StrokeSample* sample) {
  canvas = c;
  maxPressure = std::max(maxPressure, sample->pressure);
  if (c != nullptr && c->penState.penData != 0 && strokePath.count > 0) {
    const ResultCode moved = PenMove(c, target, sample, 0);
    if (moved != kResultSuccess && moved != kResultHandled) return moved;
  }
  if (RecordsStroke(c) != 0) GetToolDocumentServices()->RecordStrokeEnd(c, StrokePoint(*sample), this);
  Rect dirty;
  int32_t stopped = 0;
  if (segmentCount > 0) {
    const ResultCode code = RenderRemainingPoints(c, target, sample, 0, nullptr, &dirty, &stopped);
    if (code != kResultSuccess && code != kResultHandled) return code;
  }
  if (IsBuildUpOff() != 0 && segmentCount == 0) {
    // A tap: one stamp where the pen went down, at the stroke's highest
    // pressure.
    previousState.point = currentState.point;
    currentState.point = lookAheadPoints[0];
    currentState.point.pressure = maxPressure;
    // PaintStamp averages the current and the previous pressure, so both are set; a previous
    // pressure of 0 would halve a tap of 0.8 to 0.4.
    previousState.point.pressure = maxPressure;
    previousState.direction = currentState.direction;
    SetStampNormals();
    // Must come before StrokeEnd, which draws with the angle, flow and seeds set here.
    // segmentCount is raised after the stamp for the same reason: at 0 it marks the first stamp.
    ApplyPressureModulation();
    Rect stamp;
    const ResultCode code = StrokeEnd(target, &stamp);
    if (code != kResultSuccess && code != kResultHandled) return code;
    ++segmentCount;
    MergeRect(&dirty, stamp);
    const ResultCode shown = RedrawDirty(target, &dirty, 1);
    if (shown != kResultSuccess) return shown;
  }
  strokePath.Free();
  return kResultSuccess;
}

// ---- one stamp ----

ResultCode CBitmapBrush::RunBands(CanvasOpRecord* target, const StampBandJob& model, int32_t rows, int32_t pass) {
  // pass selects the work: 0 the main stamp, 1 the pick-up, anything else the fade. rows counts
  // the rows of what that pass walks, canvas rows for the main stamp and colour image rows for the
  // other two.
  int32_t bands = 1;
  int32_t perBand = rows;
  SplitBands(rows, WorkerCount, MultithreadingEnabled, kLeastStampBandRows, &bands, &perBand);
  // A single band runs on the calling thread with its record on the stack, as nothing outlives the
  // call.
  if (bands <= 1) {
    StampBandJob one = model;
    one.target = target;
    one.firstRow = 0;
    one.endRow = rows;
    (pass == 0 ? MainBandItem : pass == 1 ? PickUpBandItem : FadeBandItem)(this, &one);
    return kResultSuccess;
  }
  // Grown before the first item is queued: the items hold pointers into this array, and growing it
  // later could move the records under them.
  if (stampJobs.count < bands && stampJobs.SetCount(bands) != kResultSuccess) return kResultOutOfMemory;
  WorkItemFunction item = pass == 0 ? MainBandItem : pass == 1 ? PickUpBandItem : FadeBandItem;
  WorkJob job(0xFFFFFFFFu);
  for (int32_t k = 0; k < bands && k * perBand < rows; ++k) {
    StampBandJob& band = stampJobs.data[k];
    band = model;
    band.target = target;
    band.firstRow = k * perBand;
    band.endRow = std::min(rows, (k + 1) * perBand);
    // A band that cannot be queued is run right here, so its rows are not lost.
    if (job.Queue(item, this, &band) != kResultSuccess) item(this, &band);
  }
  // The records in stampJobs are reused by the next pass, so all items must have finished before
  // this returns.
  job.Wait();
  job.Close();
  return kResultSuccess;
}

// Takes a reduced mask when the stamp is at most half the mask's size, and the full mask otherwise
// or when the pyramid has no level to give. A 200 pixel mask stamped at 80 has scale 0.4 and asks
// the pyramid.
CImageBase* CBitmapBrush::MaskLevel(float scale) {
  CImageBase* level = scale <= 0.5f ? shapePyramid.GetLevelForScale(scale) : nullptr;
  return level != nullptr ? level : &shapeMask;
}

// The mask level centred in the square colour image, half of the spare room on each side. A change
// of level therefore moves this rectangle, which RealignColourImage makes up for.
Rect CBitmapBrush::ColourImageRect(const CImageBase* level) const {
  const int32_t w = level->GetWidth();
  const int32_t h = level->GetHeight();
  const int32_t left = (kBitmapMaskSide - w) / 2;
  const int32_t top = (kBitmapMaskSide - h) / 2;
  return Rect{left, top, left + w, top + h};
}

// Draws the stamp in currentState, or with measureOnly just finds its rectangle: then nothing is
// painted, recorded or added to strokeLength. The angle code still advances rotationState, which
// is why ReRender saves and restores it around a measuring call.
ResultCode CBitmapBrush::PaintStamp(CanvasOpRecord* target, Rect* rect, int32_t measureOnly, int32_t final) {
  const StrokePoint& point = currentState.point;
  stampPosition = PositionOf(point);
  const int32_t first = segmentCount == 0 ? 1 : 0;
  if (measureOnly == 0) {
    // The texture shifts against the stamp's move: with a lag of 1, a move of 3 pixels to the
    // right changes the offset by -3.
    if (textureLag > 0.0f)
      textureOffset = SubtractVec2(textureOffset,
                                   ScaleVec2(SubtractVec2(stampPosition, previousStampPosition), textureLag));
    // Taken before scatter moves stampPosition, so segmentLength and strokeLength follow the path
    // of the pen and not the scattered stamps.
    currentMidpoint = stampPosition;
    segmentLength = LengthOf(SubtractVec2(currentMidpoint, previousMidpoint));
    // A replay reads stampHistory, so it must not add to it.
    if (replaying == 0) {
      StampRecord record;
      record.sample = point;
      record.textureOffset = textureOffset;
      record.direction = currentState.direction;
      if (stampHistory.Add(record) != kResultSuccess) return kResultOutOfMemory;
    }
    if (point.corner != 0) bristleOrder ^= 1;
  }

  StrokeSample sized = point;
  sized.pressure = std::clamp((point.pressure + previousState.point.pressure) / 2.0f, 0.0f, 1.0f);
  const float z = GetSizeInPixels(&sized);
  const float half = z / 2.0f;

  // Kept apart so that the texture's rotation follows the stroke and not the jitter.
  const float unjittered = stampAngle;
  float a = stampAngle;
  // Keyed by the stamp's index, so the same index gets the same jitter in a replay. An angleJitter
  // of 0.2 turns the stamp by at most 0.1 either way.
  if (angleJitter != 0.0f)
    a = WrapTurns(
        (static_cast<float>(KeyedRandom(randoms[2].z, static_cast<uint32_t>(segmentCount), 0)) / 65535.0f - 0.5f) *
            angleJitter +
        a);

  const float d =
      static_cast<float>(KeyedRandom(randoms[0].z, static_cast<uint32_t>(segmentCount), 0)) / 65535.0f * z * scatter;
  // d is at most the stamp size times scatter: size 40 and scatter 0.5 give up to 20 pixels. The
  // direction uses the same seed and key but the other mix of KeyedRandom, so it does not follow
  // from the distance.
  if (d > 0.0f) {
    float direction =
        static_cast<float>(KeyedRandom(randoms[0].z, static_cast<uint32_t>(segmentCount), 1)) / 65535.0f * kTwoPi;
    if (direction < 0.0f) direction += kTwoPi;
    const SinCosPair sc = SinCosAt(direction);
    stampPosition.x += d * sc.sine;
    stampPosition.y += d * sc.cosine;
  }

  float textureAngle = 0.0f;
  if (textureRotation != 0.0f) {
    // Takes out the quarter turn that ApplyPressureModulation added.
    float b = unjittered - 0.25f;
    if (b < 0.0f) b += 1.0f;
    // The same scheme as directionState: x is the angle followed so far, y the texture's own turn,
    // which starts at its share of the first angle and grows without wrapping. Short steps are
    // damped in the same way.
    if (first != 0) rotationState = Vec2{b, textureRotation * b};
    float e = WrapHalf(b - rotationState.x);
    const float q = GetDabSpacing(GetSizeInPixels(&point));
    if (first == 0 && q < 10.0f) {
      e *= q / 10.0f;
      rotationState.x += e;
    } else {
      rotationState.x = b;
    }
    rotationState.y += textureRotation * e;
    textureAngle = WrapTurns(rotationState.y);
  }
  // On the first stamp the two positions agree while the bands run, so its scatter does not look
  // like a move.
  if (first != 0) previousStampPosition = stampPosition;

  const float stampTurns = 1.25f - a;
  const float textureTurns = 1.0f - textureAngle;
  const float stampSine = std::sin(stampTurns * kTwoPi);
  const float stampCosine = std::cos(stampTurns * kTwoPi);
  // The square of the stamp turned: its half extent along each axis.
  const float extent = half * (std::fabs(stampSine) + std::fabs(stampCosine));
  const Rect bounds = CanvasBoundsOf(this, target);
  // One pixel of margin on each side. A stamp of size 20 turned by an eighth has an extent of
  // about 14.1 and so reaches about 15 pixels from its centre.
  Rect stamp{RoundToEven(stampPosition.x - extent - 1.0f), RoundToEven(stampPosition.y - extent - 1.0f),
             RoundToEven(stampPosition.x + extent + 1.0f), RoundToEven(stampPosition.y + extent + 1.0f)};
  stamp.left = std::max(stamp.left, bounds.left);
  stamp.top = std::max(stamp.top, bounds.top);
  stamp.right = std::min(stamp.right, bounds.right);
  stamp.bottom = std::min(stamp.bottom, bounds.bottom);
  *rect = stamp;

  ResultCode code = kResultSuccess;
  // A stamp clipped away entirely paints nothing, but the stroke's length and positions are still
  // updated below.
  if (!stamp.IsEmpty()) {
    const float s = z / static_cast<float>(std::max(shapeMask.GetWidth(), 1));
    if (measureOnly == 0) {
      // The grain range is measured over fixed bands, so it does not depend
      // on how many workers share them.
      const int32_t measure = target != nullptr && target->grainDepth != 0 && paper > 0.0f ? 1 : 0;
      if (measure != 0) {
        code = MeasureDabGrainRange(this, target, stamp, z, 0, 16, kLeastGrainBandRows,
                                    MultithreadingEnabled != 0 && WorkerCount > 1);
      } else {
        // Without grain the range still moves on by one stamp. A previous maximum of -1 marks the
        // start of a stroke and has to be read before it is overwritten.
        const int32_t firstOfStroke = previousState.grainMaximum == -1 ? 1 : 0;
        previousState.grainMinimum = currentState.grainMinimum;
        previousState.grainMaximum = currentState.grainMaximum;
        currentState.grainMinimum = 0;
        currentState.grainMaximum = 0;
        if (firstOfStroke != 0) previousState.grainMaximum = 0;
      }
      if (code != kResultSuccess) return code;
    }
    CImageBase* level = MaskLevel(s);
    const int32_t colourOn = colourImageOff == 0 && measureOnly == 0 ? 1 : 0;
    StampBandJob model;
    model.brush = this;
    model.rect = stamp;
    model.maskScale = s;
    model.stampSine = stampSine;
    model.stampCosine = stampCosine;
    model.textureSine = std::sin(textureTurns * kTwoPi);
    model.textureCosine = std::cos(textureTurns * kTwoPi);
    model.measureOnly = measureOnly;

    if (colourOn != 0) {
      // NewStroke shrinks the image to 1 by 1, so the first stamp that needs it makes it full size
      // again and has it refilled.
      if (colourImage.GetWidth() < kBitmapMaskSide || colourImage.GetHeight() < kBitmapMaskSide ||
          colourImage.HasPixels() == 0) {
        code = colourImage.Resize(kBitmapMaskSide, kBitmapMaskSide);
        if (code != kResultSuccess) return code;
        colourImageDirty = 1;
      }
      if (colourImageDirty != 0 || first != 0) {
        uint32_t colour = 0;
        GetCurrentColourARGB(&colour);
        const uint32_t k = static_cast<uint32_t>(std::clamp(RoundToEven(colourImageAlpha * 256.0f), 0, 256));
        // Scales the colour's alpha by k / 256. Shifting right by 8 first leaves room for the
        // product in 32 bits: alpha 255 with k = 256 stays 255, and with k = 128 becomes 127.
        const uint32_t alpha = (((colour >> 8) * k) >> 24) & 0xFF;
        CImNav all(&colourImage);
        if (all.IsValid() != 0) all.Fill((colour & 0x00FFFFFFu) | (alpha << 24));
        colourImageDirty = 0;
        colourImageRect = ColourImageRect(level);
      }
      // Must follow the refill, which has just set colourImageRect to the current level, so
      // freshly filled paint is not resampled.
      RealignColourImage(ColourImageRect(level), first);
      // A re-render picks nothing up: it would read the stroke it redraws.
      if (pickUpStored < 1.0f && replaying == 0) {
        code = RunBands(target, model, level->GetHeight(), 1);
        if (code != kResultSuccess) return code;
      }
    }
    if ((final != 0 || colourOn != 0) && measureOnly == 0 && canvas != nullptr) canvas->SnapshotRegion(stamp);

    GetCurrentColourARGB(&model.colour);
    if (measureOnly == 0) {
      // These numbers come from a running sequence, not from keys, so a measuring call must not
      // draw them: it would shift the jitter of the stamps painted after it. With colourJitter 0.4
      // the hue offset lies within 0.2 either way and the amount within 0.4.
      if (colourJitter > 0.0f) {
        const float u1 = randoms[4].NextFloat();
        const float u2 = randoms[4].NextFloat();
        const float u3 = randoms[4].NextFloat();
        model.hueValue = u1;
        model.hueOffset = (u2 - 0.5f) * colourJitter;
        model.amount = (2.0f * u3 - 1.0f) * colourJitter;
      }
      if (secondJitter > 0.0f) model.secondAmount = 2.0f * randoms[4].NextFloat() - 1.0f;
    }
    if (colourImageOff != 0 && measureOnly == 0 && target != nullptr) PrepareTransitCoverage(target);
    code = RunBands(target, model, stamp.bottom - stamp.top, 0);
    if (code != kResultSuccess) return code;
    // Runs after the main pass has used the colour image. Its rectangle is in the coordinates of
    // that image, not of the canvas.
    if (colourOn != 0 && fade < 1.0f) {
      StampBandJob fading = model;
      fading.rect = ColourImageRect(level);
      code = RunBands(target, fading, fading.rect.bottom - fading.rect.top, 2);
      if (code != kResultSuccess) return code;
    }
  }

  if (measureOnly == 0) {
    strokeLength += LengthOf(SubtractVec2(currentMidpoint, previousMidpoint));
    previousMidpoint = currentMidpoint;
  }
  previousStampPosition = stampPosition;
  // The normal result is kResultHandled, not kResultSuccess, so callers have to accept both.
  return kResultHandled;
}

void CBitmapBrush::RealignColourImage(const Rect& current, int32_t first) {
  plat::SrwLockGuard held(stampLock);
  if (first == 0 && (current.left != colourImageRect.left || current.top != colourImageRect.top ||
                     current.right != colourImageRect.right || current.bottom != colourImageRect.bottom)) {
    // The picked-up paint keeps its place on the stamp when the stamp's size
    // changes.
    const int32_t w = colourImageRect.right - colourImageRect.left;
    const int32_t h = colourImageRect.bottom - colourImageRect.top;
    if (w > 0 && h > 0) {
      // Goes through a copy because the old and the new rectangle lie in the same image and
      // overlap. If the copy cannot be made the pixels stay as they are, and colourImageRect moves
      // on all the same.
      CImage copy(w, h);
      CImNav from(&colourImage, &colourImageRect);
      CImNav kept(&copy);
      CImNav into(&colourImage, &current);
      if (copy.HasPixels() != 0 && from.IsValid() != 0 && kept.IsValid() != 0 && into.IsValid() != 0 &&
          CopyNavigatorPixels(&kept, &from) == kResultSuccess)
        (void)ResampleNavigator(&into, &kept);
    }
  }
  colourImageRect = current;
}

// ---- the re-render at pen up ----

ResultCode CBitmapBrush::NewStroke(CCanvas* c, CanvasOpRecord* target) {
  CPaintCellMap* map = target != nullptr && target->cells != nullptr ? target->cells->GetMap() : nullptr;
  if (map == nullptr) return kResultSuccess;
  if (SymmetryCopyCount <= 1 || symmetryIndex == 1)
    gReRenderRuns = colourImageOff != 0 && map->IsTransitPresent() == 0 ? 0 : 1;
  // Needs the decision of the first symmetry copy, recorded stamps, and smoothing or taper strong
  // enough to matter.
  const int32_t runs = gReRenderRuns != 0 && stampHistory.count > 0 && StampsAreFinal() == 0 ? 1 : 0;
  const ResultCode rendered = runs != 0 ? ReRender(c, target, map) : kResultSuccess;
  replaying = 0;
  stampHistory.Free();
  (void)colourImage.Resize(1, 1);
  colourImageDirty = 1;
  // A re-render that could not be made (or stopped on the way) still leaves
  // the stroke's coverage in the transit tiles: the stroke is closed and
  // committed all the same, so that no paint is left pending for the next.
  const ResultCode closed = CToolBase::NewStroke(c, target);
  return rendered != kResultSuccess ? rendered : closed;
}

// Runs two lists side by side. The old stamps are just measured, so that the refresh covers the
// places they leave, and the smoothed ones are painted. The two share the brush's members, so each
// keeps its own angles, midpoint and length and swaps them in for its turn.
ResultCode CBitmapBrush::ReRender(CCanvas* c, CanvasOpRecord* target, CPaintCellMap* map) {
  if (colourImageOff == 0) {
    if (c != nullptr && c->GetModeWord() != 0) {
      target->cells->FillCells();
    } else if (c != nullptr) {
      (void)c->RestoreBlocks(target);
    }
    colourImageDirty = 1;
  }
  // SmoothAndTaperStamps rewrites stampHistory in place, so the old stamps are copied first for
  // the measuring.
  vCArray<StampRecord> copy;
  if (copy.SetCount(stampHistory.count) != kResultSuccess || copy.count != stampHistory.count) {
    copy.Free();
    return kResultOutOfMemory;
  }
  std::copy(stampHistory.data, stampHistory.data + stampHistory.count, copy.data);
  replaying = 1;
  SmoothAndTaperStamps();
  // The live coverage is dropped before painting, or the new stamps would be laid on top of the
  // old ones.
  if (gReRenderRuns != 0) map->FreeTransitTiles();

  ResetStrokeForReplay(this);
  textureOffset = Vec2{};
  canvas = c;

  // The measuring pass over the old stroke keeps its own angle state.
  float measuredAngle = 0.0f;
  Vec2 measuredDirection;
  Vec2 measuredRotation;
  Vec2 measuredMidpoint;
  float measuredLength = 0.0f;
  Vec2 paintedMidpoint = previousMidpoint;
  float paintedLength = 0.0f;
  // Resampling changes the number of stamps, so the loop runs for the longer list and skips the
  // one that has ended.
  const int32_t total = std::max(copy.count, stampHistory.count);
  ReplayRefresh refresh(this, target, kRefreshMs);
  vCProgress* progress = nullptr;
  ResultCode code = kResultSuccess;
  const auto take = [&](const vCArray<StampRecord>& list, int32_t m) {
    const StampRecord& before = list.data[std::max(m - 1, 0)];
    const StampRecord& here = list.data[m];
    previousState.point = StrokePoint(before.sample);
    previousState.direction = before.direction;
    currentState.point = StrokePoint(here.sample);
    // Corners are cleared, so a replay neither flips bristleOrder nor switches off the angle
    // smoothing.
    currentState.point.corner = 0;
    currentState.direction = here.direction;
  };
  for (int32_t m = 0; m < total && code == kResultSuccess; ++m) {
    // The index is the key for jitter and scatter, and 0 makes ApplyPressureModulation seed the
    // generators again, so both lists start from the same seeds.
    segmentCount = m;
    if (m < copy.count) {
      const float angle = smoothedAngle;
      const Vec2 direction = directionState;
      const Vec2 rotation = rotationState;
      const Vec2 texture = textureOffset;
      const Vec2 midpoint = previousMidpoint;
      const float length = strokeLength;
      smoothedAngle = measuredAngle;
      directionState = measuredDirection;
      rotationState = measuredRotation;
      take(copy, m);
      textureOffset = copy.data[m].textureOffset;
      previousMidpoint = m == 0 ? PositionOf(currentState.point) : measuredMidpoint;
      strokeLength = m == 0 ? 0.0f : measuredLength;
      ApplyPressureModulation();
      Rect measured;
      const ResultCode stamped = PaintStamp(target, &measured, 1, 0);
      if (stamped != kResultHandled && stamped != kResultSuccess) code = stamped;
      refresh.Add(measured);
      measuredAngle = smoothedAngle;
      measuredDirection = directionState;
      measuredRotation = rotationState;
      measuredMidpoint = PositionOf(currentState.point);
      // A measuring PaintStamp leaves strokeLength alone, so the old stroke's length is added up
      // here.
      measuredLength = strokeLength + LengthOf(SubtractVec2(measuredMidpoint, previousMidpoint));
      smoothedAngle = angle;
      directionState = direction;
      rotationState = rotation;
      textureOffset = texture;
      previousMidpoint = midpoint;
      strokeLength = length;
    }
    if (code == kResultSuccess && m < stampHistory.count) {
      take(stampHistory, m);
      const float keptSize = size;
      const float keptFlow = flow;
      const float factor = stampHistory.data[m].sizeFactor;
      // size and flow are changed in the members because ApplyPressureModulation and PaintStamp
      // read them there, and are put back after the stamp. With a factor of 0.5, sizeTaper 1
      // halves the size, 0.5 gives 0.75 of it and 0 leaves it.
      size = size * ((factor - 1.0f) * sizeTaper + 1.0f);
      flow = flow * ((factor - 1.0f) * flowTaper + 1.0f);
      previousMidpoint = m == 0 ? PositionOf(currentState.point) : paintedMidpoint;
      strokeLength = paintedLength;
      ApplyPressureModulation();
      Rect painted;
      const ResultCode stamped = PaintStamp(target, &painted, 0, 1);
      if (stamped != kResultHandled && stamped != kResultSuccess) code = stamped;
      refresh.Add(painted);
      paintedMidpoint = previousMidpoint;
      paintedLength = strokeLength;
      size = keptSize;
      flow = keptFlow;
    }
    const int32_t lastIndex = m + 1 == total ? 1 : 0;
    if (refresh.RefreshIfDue(lastIndex, &code) != 0 && lastIndex == 0) {
      // The progress display appears if a refresh falls due within the first third, which means
      // the replay is slow; a quick one finishes without it.
      if (progress == nullptr && m < total / 3) progress = new vCProgress(total, vCString(), 1);
      if (progress != nullptr) (void)progress->SetProgress(m, total);
    }
  }
  delete progress;
  copy.Free();
  return code;
}

// ---- the smoothed and tapered path ----

void CBitmapBrush::SmoothAndTaperStamps() {
  const int32_t n = stampHistory.count;
  // Fewer than three stamps are left as they were drawn, neither smoothed nor resampled.
  if (n < 3) return;
  StampRecord* r = stampHistory.data;
  if (smoothing >= kReRenderThreshold) {
    const float q = std::sqrt(std::sqrt(spacing));
    // Roughly how many stamps the smoothing reaches over: close spacing packs them tighter, so
    // more are needed. Spacing 0.0625 has a fourth root of 0.5, and at full smoothing s is 50.25.
    const float s = (100.0f - 99.5f * q) * smoothing;
    if (s >= 0.5f) {
      // The base 2 logarithm plus 1. For s = 50.25 f is 6.65, so the widest stride k is 64 and w =
      // 0.65 is the strength of that pass, which lets the effect grow smoothly between powers of
      // two. The test for 0.5 keeps f from going below 0 and the shift valid.
      const float f = std::log(s) / 0.6931472f + 1.0f;
      int32_t k = 1 << static_cast<int32_t>(std::floor(f));
      float w = f - std::floor(f);
      // A stride longer than the list is halved until it fits and then used at full strength: 64
      // for 20 stamps becomes 16.
      if (k > n) {
        while (k > n) k /= 2;
        w = 1.0f;
      }
      std::vector<StampRecord> before(r, r + n);
      const auto walk = [&](int32_t stride, bool coarse) {
        // Each pass reads from this snapshot, so a stamp is not blended with neighbours already
        // changed in the same pass. Past the ends, the first or last stamp stands in.
        before.assign(r, r + n);
        const float ca = w * 0.25f;
        const float cb = 1.0f - 2.0f * ca;
        for (int32_t o = 0; o < stride; ++o) {
          for (int32_t i = o; i < n; i += stride) {
            const StampRecord& p = i - stride >= 0 ? before[i - stride] : before[0];
            const StampRecord& nx = i + stride < n ? before[i + stride] : before[n - 1];
            // The widest pass moves position and direction alone, with the partial weight w. The
            // finer ones blend the whole sample, pressure included, by 1/4, 1/2, 1/4.
            if (coarse) {
              r[i].sample.x = cb * before[i].sample.x + ca * (p.sample.x + nx.sample.x);
              r[i].sample.y = cb * before[i].sample.y + ca * (p.sample.y + nx.sample.y);
              r[i].direction = AddVec2(ScaleVec2(before[i].direction, cb),
                                       ScaleVec2(AddVec2(p.direction, nx.direction), ca));
            } else {
              r[i].sample = (p.sample + before[i].sample * 2.0f + nx.sample) / 4.0f;
              r[i].direction =
                  ScaleVec2(AddVec2(AddVec2(p.direction, ScaleVec2(before[i].direction, 2.0f)), nx.direction), 0.25f);
            }
          }
        }
      };
      walk(k, true);
      // Halving the stride down to 1 spreads a wide smoothing over few passes, and the later ones
      // even out the steps left by the wide strides.
      for (int32_t stride = k / 2; stride >= 1; stride /= 2) walk(stride, false);
    }
  }

  // Resampling along the smoothed path with the taper's size factors.
  const float peak = taperPeak;
  // Rises from 0 at the start to 1 at the peak and falls back to 0 at the end, then is stretched
  // so that it reaches 1 within the taper's share. With peak and taper both 0.5, t = 0.1 gives 0.2
  // and then 0.4. A peak of 0.99 or more tapers the start alone.
  const auto T = [&](float t) {
    float v = t;
    if (peak < 0.99f) v = t < peak ? t / std::max(peak, 1e-6f) : 1.0f - (t - peak) / (1.0f - peak);
    return taper > 0.0f && v < taper ? v / taper : 1.0f;
  };
  // Blends the taper between two stamps and eases it with a smoothstep: 0.4 becomes 0.16 * 2.2 =
  // 0.352. n is at least 3 here, so the division is sound.
  const auto G = [&](int32_t i, float u) {
    const float t0 = static_cast<float>(i) / static_cast<float>(n - 1);
    const float t1 = static_cast<float>(std::min(i + 1, n - 1)) / static_cast<float>(n - 1);
    const float x = T(t0) + (T(t1) - T(t0)) * u;
    return x * x * (3.0f - 2.0f * x);
  };
  const float keptSize = size;
  // Uses the same size formula as ReRender, so the spacing fits the stamps it will draw. It
  // overwrites the member size, which has to be restored on every way out.
  const auto halfStep = [&](const StrokeSample& sample, float g) {
    size = keptSize * (1.0f + (g - 1.0f) * sizeTaper);
    return GetDabSpacing(GetSizeInPixels(&sample)) / 2.0f;
  };
  vCArray<StampRecord> list;
  StampRecord start = r[0];
  // Averaging unit vectors shortens them, so the direction is brought back to length 1.
  start.direction = Normalised(start.direction);
  start.sizeFactor = G(0, 0.0f);
  if (list.Add(start) != kResultSuccess) {
    size = keptSize;
    return;
  }
  float previousHalf = halfStep(start.sample, start.sizeFactor);
  float walked = 0.0f;
  float carried = 0.0f;
  for (int32_t i = 0; i + 1 < n; ++i) {
    const StampRecord& q0 = r[std::max(i - 1, 0)];
    const StampRecord& q1 = r[i];
    const StampRecord& q2 = r[i + 1];
    const StampRecord& q3 = r[std::min(i + 2, n - 1)];
    const PieceCurve piece =
        MakePieceCurve(PositionOf(q0.sample), PositionOf(q1.sample), PositionOf(q2.sample), PositionOf(q3.sample));
    const float length = piece.length;
    const auto curve = [&](float u) { return piece.At(u); };
    const float reach = LengthOf(SubtractVec2(curve(0.376f), curve(0.375f)));
    // Steps of about a tenth of a pixel: a straight, even piece of length 5 covers 0.005 in the
    // probe of 0.001, so the step is 0.2 / 10 = 0.02.
    const float step = (reach > 0.0f ? 0.001f / reach : 1000000.0f) / 10.0f;
    float u = carried;
    if (length < 0.0002f) u = std::max(1.0f - 0.9f * step, 0.0f);
    Vec2 previous = curve(u);
    while (u < 1.0f) {
      u += step;
      if (u >= 1.0f) break;
      const Vec2 at = curve(u);
      walked += LengthOf(SubtractVec2(at, previous));
      previous = at;
      StampRecord made;
      made.sample = q1.sample;
      made.sample.x = at.x;
      made.sample.y = at.y;
      made.sample.pressure = std::max(q1.sample.pressure + (q2.sample.pressure - q1.sample.pressure) * u, 0.0f);
      made.sample.tilt = std::clamp(q1.sample.tilt + (q2.sample.tilt - q1.sample.tilt) * u, 0.0f, 1.0f);
      made.sample.penData = 0;
      made.sizeFactor = G(i, u);
      const float h = halfStep(made.sample, made.sizeFactor);
      // Two stamps lie apart by half the step of each, so the gaps close up as the taper shrinks
      // them: steps of 10 and 4 give a distance of 7.
      if (h + previousHalf <= walked) {
        // Left at zero because ReRender does not read the offset of a painted stamp; PaintStamp
        // works it out anew as the replay moves along.
        made.textureOffset = Vec2{};
        made.direction = Normalised(AddVec2(ScaleVec2(q1.direction, 1.0f - u), ScaleVec2(q2.direction, u)));
        if (list.Add(made) != kResultSuccess) break;
        previousHalf = h;
        walked = 0.0f;
        carried = u;
      }
    }
    carried = u >= 1.0f ? 0.0f : carried;
  }
  size = keptSize;
  if (stampHistory.SetCount(list.count) == kResultSuccess)
    std::copy(list.data, list.data + list.count, stampHistory.data);
  list.Free();
}
