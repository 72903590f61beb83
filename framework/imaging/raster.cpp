// Rectangles, rotation, point geometry, sorting and the small helpers. The
// line code is in raster_lines.cpp.
#include "framework/imaging/raster.h"

#include <algorithm>
#include <cstring>

#include "framework/core/float_math.h"
#include "platform/uuid.h"

// ---- rectangles ----

int32_t SubtractRect(const Rect& a, const Rect& b, Rect* out) {
  const int32_t left = a.left > b.left ? a.left : b.left;
  const int32_t right = a.right < b.right ? a.right : b.right;
  const int32_t top = a.top > b.top ? a.top : b.top;
  const int32_t bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
  if (left >= right || top >= bottom) {
    out[0] = a;
    return 1;
  }
  if (left == a.left && top == a.top && right == a.right && bottom == a.bottom) return 0;
  int32_t n = 0;
  if (b.top > a.top) out[n++] = {a.left, a.top, a.right, b.top};
  if (a.bottom > b.bottom) out[n++] = {a.left, b.bottom, a.right, a.bottom};
  // The side pieces use the clamped top and bottom, not those of B, so they stay within A when B
  // sticks out above or below and do not cover the strips already written.
  if (b.left > a.left) out[n++] = {a.left, top, b.left, bottom};
  if (a.right > b.right) out[n++] = {b.right, top, a.right, bottom};
  return n;
}

Rect* FitRectInRect(Rect* out, const Rect& rect, const Rect& frame) {
  const int32_t frame_w = frame.right - frame.left;
  const int32_t frame_h = frame.bottom - frame.top;
  const int32_t w = rect.right - rect.left;
  const int32_t h = rect.bottom - rect.top;
  // The result is built in a local and stored last, so out may point at the rectangle or the frame
  // passed in.
  Rect r;
  if (w <= frame_w && h <= frame_h) {
    r.left = frame.left + (frame_w - w) / 2;
    r.top = frame.top + (frame_h - h) / 2;
    r.right = r.left + w;
    r.bottom = r.top + h;
    *out = r;
    return out;
  }
  // A side of length 0 is never divided by: no width cannot limit, no height
  // always leaves the width to limit (frames with a negative side aside).
  bool width_limits;
  if (w == 0) {
    width_limits = false;
  } else if (h == 0) {
    width_limits = true;
  } else {
    // The smaller frame-to-rectangle ratio limits the scale. Equal ratios take the height branch,
    // where the computed width then fills the frame too.
    width_limits = static_cast<float>(frame_h) / static_cast<float>(h) >
                   static_cast<float>(frame_w) / static_cast<float>(w);
  }
  // A scaled side never rounds away to nothing: a 32000 x 50 picture in a
  // 50 x 50 frame is a line 1 pixel high, not an empty rectangle.
  if (width_limits) {
    // The width is not 0 here, since that case chose the other branch. The product is taken in 64
    // bits because two large sides can overflow 32. A 200 x 100 rectangle in a 100 x 100 frame at
    // the origin gets height 100 * 100 / 200 = 50 and runs from y 25 to 75.
    const int32_t new_h = h == 0 ? 0 : std::max<int32_t>(1, static_cast<int32_t>(static_cast<int64_t>(frame_w) * h / w));
    r.left = frame.left;
    r.right = frame.right;
    r.top = frame.top + (frame_h - new_h) / 2;
    r.bottom = r.top + new_h;
  } else {
    // A height of 0 reaches this branch only together with a width of 0, so the first case also
    // yields 0 and keeps the division from running.
    const int32_t new_w =
        h == 0 ? w : w == 0 ? 0 : std::max<int32_t>(1, static_cast<int32_t>(static_cast<int64_t>(frame_h) * w / h));
    r.top = frame.top;
    r.bottom = frame.bottom;
    r.left = frame.left + (frame_w - new_w) / 2;
    r.right = r.left + new_w;
  }
  *out = r;
  return out;
}

// ---- rotation ----

SinCosPair SinCosTable[kSinCosEntries];

void BuildSinCosTable() {
  for (int32_t i = 0; i < kSinCosEntries; ++i) {
    // The divisor is 7999, not the entry count: entry 7999 stands for the full turn and entry 8000
    // lies one step past it.
    const float angle = static_cast<float>(i) * 6.2831855f / 7999.0f;
    SinCosTable[i].sine = static_cast<float>(std::sin(static_cast<double>(angle)));
    SinCosTable[i].cosine = static_cast<float>(std::cos(static_cast<double>(angle)));
  }
}

SinCosPair SinCosAt(float angle) {
  // Within a turn either way the remainder is the angle itself: the
  // library's remainder is called only beyond.
  float a = angle > -6.2831855f && angle < 6.2831855f ? angle : FmodF(angle, 6.2831855f);
  // A tiny negative angle plus a full turn can round to the full turn itself, so the position
  // computed below may come out at about 7999 rather than strictly under it.
  for (int k = 0; k < 2 && a < 0.0f; ++k) a += 6.2831855f;
  // Both constants carry a factor of 8: 63992 / 50.265484 is 7999 / (2 pi). A quarter turn,
  // 1.5707964, gives about 1999.75, so entries 1999 and 2000 are mixed with a weight of 0.75 on
  // the second.
  float position = a * 63992.0f / 50.265484f;
  // Only an angle that is not a number (or infinite) gets here unfit; it
  // reads as no turn rather than from outside the table.
  if (!(position >= 0.0f)) position = 0.0f;
  // The index is capped at 7999 so that the neighbour read at i + 1 is at most 8000, the last
  // entry.
  int32_t i = position < 7999.0f ? static_cast<int32_t>(position) : 7999;
  float f = position - static_cast<float>(i);
  if (f > 1.0f) f = 1.0f;
  const SinCosPair& p = SinCosTable[i];
  const SinCosPair& q = SinCosTable[i + 1];
  return {p.sine + (q.sine - p.sine) * f, p.cosine + (q.cosine - p.cosine) * f};
}

namespace {

// Filled before main, so that rotations asked for during start-up already
// find the table.
const bool kSinCosTableBuilt = (BuildSinCosTable(), true);

// A rotation with its sine and cosine looked up once, so that the four corners of a rectangle
// share one table lookup. Apply turns an offset from the centre, not an absolute position: callers
// subtract the centre first and add it back afterwards. With y growing downwards a positive angle
// turns clockwise, a quarter turn taking (1, 0) to (0, 1).
struct Turn {
  float s;
  float c;
  Vec2 Apply(float x, float y) const { return {x * c - y * s, x * s + y * c}; }
};

Turn TableTurn(float angle) {
  const SinCosPair p = SinCosAt(angle);
  return {p.sine, p.cosine};
}

RRect BoundsOfTurnedCorners(float left, float top, float right, float bottom, float angle, Vec2 centre) {
  const Turn turn = TableTurn(angle);
  const Vec2 corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  // The box starts inside out, so the first corner replaces all four sides and the later ones can
  // only widen it.
  RRect box{1e23f, 1e23f, -1e23f, -1e23f};
  for (const Vec2& corner : corners) {
    const Vec2 v = turn.Apply(corner.x - centre.x, corner.y - centre.y);
    if (v.x < box.left) box.left = v.x;
    if (v.y < box.top) box.top = v.y;
    if (v.x > box.right) box.right = v.x;
    if (v.y > box.bottom) box.bottom = v.y;
  }
  return {centre.x + box.left, centre.y + box.top, centre.x + box.right, centre.y + box.bottom};
}

}  // namespace

RRect RotatedRectBoundsF(const RRect& rect, float angle) {
  const Vec2 centre{(rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f};
  return BoundsOfTurnedCorners(rect.left, rect.top, rect.right, rect.bottom, angle, centre);
}

RRect RotatedRectBoundsAboutF(const RRect& rect, float angle, Vec2 centre) {
  return BoundsOfTurnedCorners(rect.left, rect.top, rect.right, rect.bottom, angle, centre);
}

// Rounding is applied to the offsets from the centre. As the centre is a whole point, adding it
// back at the end introduces no further rounding.
Rect RotatedRectBoundsAbout(const Rect& rect, float angle, Point centre) {
  const Turn turn = TableTurn(angle);
  const Point corners[4] = {{rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom},
                            {rect.left, rect.bottom}};
  Rect box{536870911, 536870911, -536870911, -536870911};
  for (const Point& corner : corners) {
    const Vec2 v = turn.Apply(static_cast<float>(corner.x - centre.x), static_cast<float>(corner.y - centre.y));
    const int32_t x = RoundToEven(v.x);
    const int32_t y = RoundToEven(v.y);
    if (x < box.left) box.left = x;
    if (y < box.top) box.top = y;
    if (x > box.right) box.right = x;
    if (y > box.bottom) box.bottom = y;
  }
  return {centre.x + box.left, centre.y + box.top, centre.x + box.right, centre.y + box.bottom};
}

// The shift rounds the centre down to a whole point, also for negative sums: sides 0 and 5 give 2,
// and sides -5 and 2 give -2. The box can therefore differ from that of RotatedRectBoundsF, which
// keeps the half.
Rect RotatedRectBounds(const Rect& rect, float angle) {
  return RotatedRectBoundsAbout(rect, angle, Point{(rect.left + rect.right) >> 1, (rect.top + rect.bottom) >> 1});
}

// Writes four points without rounding, each at the index of its source corner, so the outline can
// be followed in order even after the turn.
void RotateRectCorners(const Rect& rect, float angle, Vec2 centre, Vec2* out) {
  const Turn turn = TableTurn(angle);
  const Vec2 corners[4] = {{static_cast<float>(rect.left), static_cast<float>(rect.top)},
                           {static_cast<float>(rect.right), static_cast<float>(rect.top)},
                           {static_cast<float>(rect.right), static_cast<float>(rect.bottom)},
                           {static_cast<float>(rect.left), static_cast<float>(rect.bottom)}};
  for (int k = 0; k < 4; ++k) {
    const Vec2 v = turn.Apply(corners[k].x - centre.x, corners[k].y - centre.y);
    out[k] = {centre.x + v.x, centre.y + v.y};
  }
}

// ---- small helpers ----

ResultCode CreateUuid(uint8_t* uuid) { return plat::CreateUuid(uuid) ? kResultSuccess : kResultGenericFailure; }

// ---- points and lines ----

namespace {

// (p - q) x (r - q).
inline float EdgeSide(Vec2 p, Vec2 q, Vec2 r) { return (p.x - q.x) * (r.y - q.y) - (r.x - q.x) * (p.y - q.y); }

}  // namespace

// The point is inside when it lies on the same side of all three edges, whichever way the triangle
// winds. A cross product of 0 counts as not negative: for (0, 0), (4, 0), (0, 4) the point (2, 0)
// gives 8, 0 and 8 and is inside, but with the last two vertices exchanged the 8s turn negative,
// the 0 does not, and it is outside.
int32_t PointInTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  const bool s1 = EdgeSide(p, c, b) < 0.0f;
  const bool s2 = EdgeSide(p, b, a) < 0.0f;
  const bool s3 = EdgeSide(p, a, c) < 0.0f;
  return (s1 == s2 && s2 == s3) ? 1 : 0;
}

float Cross2D(Vec2 a, Vec2 o, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (b.x - o.x) * (a.y - o.y); }

float DistanceToLineSquared(Vec2 a, Vec2 b, Vec2 p) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float len2 = dx * dx + dy * dy;
  if (len2 == 0.0f) return (p.x - a.x) * (p.x - a.x) + (p.y - a.y) * (p.y - a.y);
  // The cross product is the distance times the length of a to b, so its square over the squared
  // length needs no root. For a = (0, 0), b = (4, 0), p = (2, 3) it is -12, and 144 / 16 = 9.
  const float cross = (a.y - p.y) * dx - (a.x - p.x) * dy;
  return cross * cross / len2;
}

// Divides before any squaring of the cross product, so a single square root, that of the length,
// is enough.
float DistanceToLine(Vec2 a, Vec2 b, Vec2 p) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float len2 = dx * dx + dy * dy;
  if (len2 == 0.0f) return SqrtF((p.x - a.x) * (p.x - a.x) + (p.y - a.y) * (p.y - a.y));
  const float cross = (a.y - p.y) * dx - (a.x - p.x) * dy;
  return FabsF(cross) / SqrtF(len2);
}

float DistanceToSegmentSquared(Vec2 start, Vec2 end, Vec2 point) {
  const float ux = end.x - start.x;
  const float uy = end.y - start.y;
  const float vx = point.x - start.x;
  const float vy = point.y - start.y;
  const float u2 = ux * ux + uy * uy;
  const float v2 = vx * vx + vy * vy;
  if (u2 == 0.0f) return v2;
  // The position of the perpendicular foot along the segment, 0 at the start and 1 at the end.
  // Outside that range the nearer endpoint decides: from (0, 0) to (4, 0) the point (7, 4) has t =
  // 1.75 and squared end distances 65 and 25, so the answer is 25.
  const float t = (vx * ux + vy * uy) / u2;
  if (t >= 0.0f && t <= 1.0f) {
    const float cross = ux * vy - uy * vx;
    return cross * cross / u2;
  }
  const float wx = point.x - end.x;
  const float wy = point.y - end.y;
  const float w2 = wx * wx + wy * wy;
  return v2 < w2 ? v2 : w2;
}

Vec2* IntersectLines(Vec2* out, Vec2 a0, Vec2 a1, Vec2 b0, Vec2 b1) {
  const float dax = a0.x - a1.x;
  const float day = a0.y - a1.y;
  const float dbx = b0.x - b1.x;
  const float dby = b0.y - b1.y;
  const float den = dby * dax - dbx * day;
  // Zero for parallel lines, for coinciding ones and when either pair of points is a single point.
  // The test is exact, so nearly parallel lines still give a crossing, possibly very far away.
  if (den == 0.0f) {
    *out = {kNoIntersection, kNoIntersection};
    return out;
  }
  const float a = a0.x * a1.y - a0.y * a1.x;
  const float b = b0.x * b1.y - b0.y * b1.x;
  *out = {(a * dbx - b * dax) / den, (a * dby - b * day) / den};
  return out;
}

namespace {

// Both the segment a and the segment b (given by its ends in reverse, as the
// sign of bd says) cover some common stretch of one axis.
inline bool ExtentsOverlap(float a1, float a2, float b3, float b4) {
  // Each segment is put in ascending order before comparing. The comparisons are strict, so
  // extents that merely touch still overlap and segments meeting at an end are not dismissed.
  const float ad = a2 - a1;
  const float bd = b3 - b4;
  const float a_lo = ad < 0.0f ? a2 : a1;
  const float a_hi = ad < 0.0f ? a1 : a2;
  if (bd > 0.0f) return !(a_hi < b4 || b3 < a_lo);
  return !(a_hi < b3 || b4 < a_lo);
}

// The numerator lies between 0 and the denominator, ends included.
inline bool WithinDenominator(float num, float den) {
  if (den > 0.0f) return !(num < 0.0f || num > den);
  return !(num > 0.0f || num < den);
}

}  // namespace

// Cheap tests come first: the extents on both axes, then both numerators against the denominator,
// and a division only for a real crossing. For (0, 0)-(4, 4) and (0, 4)-(4, 0) the denominator is
// -32 and both numerators are -16, so t is 0.5 and the crossing (2, 2).
Vec2* IntersectSegments(Vec2* out, Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4) {
  *out = {kNoIntersection, kNoIntersection};
  if (!ExtentsOverlap(p1.x, p2.x, p3.x, p4.x) || !ExtentsOverlap(p1.y, p2.y, p3.y, p4.y)) return out;
  const float ax = p2.x - p1.x;
  const float ay = p2.y - p1.y;
  const float bx = p3.x - p4.x;
  const float by = p3.y - p4.y;
  const float cx = p1.x - p3.x;
  const float cy = p1.y - p3.y;
  const float den = ay * bx - ax * by;
  const float na = by * cx - bx * cy;
  if (!WithinDenominator(na, den)) return out;
  const float nb = ax * cy - ay * cx;
  if (!WithinDenominator(nb, den)) return out;
  // Parallel segments on different lines have already failed the numerator tests, as only 0 passes
  // against a denominator of 0. Those on one line get here and report no intersection even where
  // they overlap, having no single crossing.
  if (den == 0.0f) return out;
  const float t = na / den;
  *out = {p1.x + t * ax, p1.y + t * ay};
  return out;
}

Vec2* ProjectPointOntoLine(Vec2* out, Vec2 a, Vec2 b, float x, float y) {
  if (a == b) {
    *out = a;
    return out;
  }
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  // Here t measures the way along the normal (-dy, dx), not along the line. For a = (0, 0), b =
  // (4, 0) and the point (3, 2) it is -8 / 16 = -0.5, which moves y by 4 * -0.5 to the foot (3,
  // 0). The foot may lie beyond a or b.
  const float t = ((x - a.x) * dy - (y - a.y) * dx) / (dx * dx + dy * dy);
  *out = {x - dy * t, y + dx * t};
  return out;
}

// ---- sorting ----

namespace {

// One sort call's fixed parameters, kept together so that the recursion passes only the two
// indices. It does not own the elements.
struct SortRun {
  char* base;
  size_t size;
  SortCompareFn compare;
  void* context1;
  void* context2;

  char* At(int32_t i) const { return base + static_cast<size_t>(i) * size; }

  // Elements are exchanged as raw bytes, with no constructors or assignments run, so they must be
  // of a kind that can be moved that way. Copying through memcpy allows any alignment; a size of
  // 10 takes two words and two single bytes.
  void Swap(int32_t i, int32_t j) const {
    if (i == j) return;
    char* a = At(i);
    char* b = At(j);
    // Whole 32-bit words first, then what is left over.
    size_t done = 0;
    for (; done + 4 <= size; done += 4) {
      uint32_t wa;
      uint32_t wb;
      std::memcpy(&wa, a + done, 4);
      std::memcpy(&wb, b + done, 4);
      std::memcpy(a + done, &wb, 4);
      std::memcpy(b + done, &wa, 4);
    }
    for (; done < size; ++done) {
      const char t = a[done];
      a[done] = b[done];
      b[done] = t;
    }
  }

  // Recurses into the smaller side and loops over the larger, which sorts
  // exactly as recursing into the left side would (the two sides never meet)
  // but keeps the stack shallow.
  void Sort(int32_t start, int32_t end) const {
    while (start < end) {
      Swap((start + end) >> 1, start);
      int32_t i = start;
      // The pivot stays at start during the scan. Elements from start + 1 to i do not sort after
      // it, those from i + 1 to j - 1 do.
      for (int32_t j = start + 1; j <= end; ++j) {
        if (compare(At(j), At(start), context1, context2) <= 0) Swap(++i, j);
      }
      // Puts the pivot in its final place, so neither side includes it again. Sorting 5 3 8 1
      // upwards, the pivot 3 goes first, the scan leaves 3 1 8 5, and this swap gives 1 3 8 5.
      Swap(start, i);
      if (i - start < end - i) {
        Sort(start, i - 1);
        start = i + 1;
      } else {
        Sort(i + 1, end);
        end = i - 1;
      }
    }
  }
};

}  // namespace

void SortElements(void* elements, int32_t count, int32_t element_size, SortCompareFn compare, void* context1,
                  void* context2) {
  // Unusable arguments and lists of fewer than two elements leave the array untouched, without a
  // report to the caller.
  if (elements == nullptr || count < 2 || element_size <= 0 || compare == nullptr) return;
  SortRun{static_cast<char*>(elements), static_cast<size_t>(element_size), compare, context1, context2}.Sort(
      0, count - 1);
}

// The elements sorted are the pointers themselves, so the comparison function receives the
// addresses of two array slots and must dereference once to reach each stored pointer.
void SortPointers(void** elements, int32_t count, SortCompareFn compare, void* context1, void* context2) {
  SortElements(elements, count, static_cast<int32_t>(sizeof(void*)), compare, context1, context2);
}
