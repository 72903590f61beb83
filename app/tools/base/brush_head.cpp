// The brush head of the path tools: the pick-up step, the diffusion between
// bristles and the samplers that PaintDab reads it through.
#include "app/tools/base/brush_head.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/tools/base/tool_base.h"
#include "framework/imaging/bilinear_mix.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// The literals 120 and 30463 further down go with a head of 120 bristles, so a change of the
// bristle count has to change them too.
constexpr int32_t kLastBristle = kBrushHeadBristles - 1;

// CellStep on 32-bit words, whose products need 64 bits.
uint32_t WordStep(uint32_t from, uint32_t to, uint32_t w) {
  // The larger side is always the minuend, since an unsigned difference the other way would wrap.
  // The weight runs to 255 but is divided by 256: a difference up to 127 is covered in full at
  // 255, while from 0 to 1000 the step ends at 996.
  if (to >= from) return from + static_cast<uint32_t>((uint64_t{to - from} * w + 127) >> 8);
  return from - static_cast<uint32_t>((uint64_t{from - to} * w + 127) >> 8);
}

uint8_t ByteOf(double value) {
  // Written as a negated test so that a NaN also gives 0. The range is settled before the cast,
  // which is undefined for a value that does not fit.
  if (!(value > 0.0)) return 0;
  return value >= 255.0 ? 255 : static_cast<uint8_t>(RoundToEven(value));
}
uint8_t ByteOf(uint32_t value) { return value > 255u ? 255 : static_cast<uint8_t>(value); }

// Bristles per cell of the cross-section width; a width of nothing spans the
// whole head.
float BristlesPerCell(float width) { return width > 1e-6f ? 120.0f / width : 120.0f / 1e-6f; }

// Runs from 0 to 119, not 120, so the centre of the cross-section, 0.5, is position 59.5.
float PositionOf(float across) { return std::clamp(across, 0.0f, 1.0f) * static_cast<float>(kLastBristle); }

// The pair of bristles around a position and the 8-bit fraction between them.
struct Pair {
  int32_t index;
  uint32_t fraction;
};
// Bristle i has its centre at i + 0.5, so position 10 gives 9.5 * 256 = 2432, which is index 9 and
// fraction 128, halfway between bristles 9 and 10. The upper limit 30463 is 118 * 256 + 255: the
// index stops at 118, and callers may read index + 1 without a check.
Pair PairAt(float position) {
  const int32_t e = std::clamp(RoundToEven((static_cast<double>(position) - 0.5) * 256.0), 0, 30463);
  return {e >> 8, static_cast<uint32_t>(e & 255)};
}

// The bristles a cell spans: [s, t) in bristle units, partly covered at both
// ends.
struct Range {
  float s;
  float t;
  int32_t first;
  int32_t last;
  float WeightOf(int32_t i) const {
    // With a single bristle both ends of the range lie in it, so neither of the end formulas below
    // would give its share.
    if (first == last) return t - s;
    if (i == first) return 1.0f - (s - static_cast<float>(first));
    if (i == last) return t - static_cast<float>(last);
    return 1.0f;
  }
};
// Position 10 with n = 3.4 spans 8.3 to 11.7: bristle 8 weighs 0.7, 9 and 10 weigh 1 each and 11
// weighs 0.7, together 3.4. At the ends of the head the span is cut off, and the weights then add
// up to less than n.
Range RangeAt(float position, float n) {
  Range r;
  r.s = std::max(position - n / 2.0f, 0.0f);
  r.t = std::min(position + n / 2.0f, 120.0f);
  // Rounding half to even can put a whole-numbered edge one bristle too far out, as s = 8 gives
  // first = 7, but that bristle then weighs 0. For s = 0 the result would be -1, hence the lower
  // limit.
  r.first = std::max(RoundToEven(static_cast<double>(r.s) + 0.5) - 1, 0);
  r.last = std::clamp(RoundToEven(static_cast<double>(r.t) - 0.5), 0, kLastBristle);
  // Keeps at least one bristle in the range, so that the loops over it have something to read.
  if (r.last < r.first) r.last = r.first;
  return r;
}

// A head's paint averaged over a range of bristles.
struct Average {
  double red = 0, green = 0, blue = 0, alpha = 0, value = 0, wordA = 0, wordB = 0;
  bool paint = false;
};
// Colour and value are weighted by coverage times alpha, so empty bristles do not dilute them;
// alpha and the two words are averaged over the whole coverage, empty bristles included. A bristle
// of red 200 and alpha 255 beside an equally covered empty one gives red 200 and value unchanged,
// but alpha 127.5 and half of each word.
Average AverageOf(const BrushHeadEntry* head, const Range& r) {
  Average out;
  double weights = 0;
  double alphaWeights = 0;
  for (int32_t i = r.first; i <= r.last; ++i) {
    const double w = r.WeightOf(i);
    // Counted before the test for alpha, so that an empty bristle still lowers the average alpha
    // and words.
    weights += w;
    const BrushHeadEntry& e = head[i];
    const uint32_t a = PixelAlpha(e.colour);
    if (a == 0) continue;
    const double aw = w * a;
    alphaWeights += aw;
    out.red += PixelRed(e.colour) * aw;
    out.green += PixelGreen(e.colour) * aw;
    out.blue += PixelBlue(e.colour) * aw;
    out.value += e.value * aw;
    out.alpha += w * a;
    out.wordA += w * e.wordA;
    out.wordB += w * e.wordB;
  }
  if (alphaWeights > 0) {
    out.red /= alphaWeights;
    out.green /= alphaWeights;
    out.blue /= alphaWeights;
    out.value /= alphaWeights;
  }
  if (weights > 0) {
    out.alpha /= weights;
    out.wordA /= weights;
    out.wordB /= weights;
  }
  out.paint = out.alpha > 0;
  return out;
}

// Everything is limited to the range of its field before it is narrowed. An average without paint
// is all zeros and so clears the cell's colour, height, gloss and metal.
void Write(CPaintCell* cell, const Average& a) {
  const uint32_t alpha = ByteOf(a.alpha);
  cell->colour = MakePixel(alpha, ByteOf(a.red), ByteOf(a.green), ByteOf(a.blue));
  const double value = std::clamp(a.value, 0.0, 65535.0);
  cell->height = static_cast<uint16_t>(RoundToEven(value));
  cell->SetGlossValue(ByteOf(a.wordA));
  cell->metal = ByteOf(a.wordB);
}

// A blend of 0 reads the head of the previous state, 1 that of the current one. Up to one bristle
// per cell, a width of 120 cells or more, the four nearest entries are interpolated; narrower
// heads are averaged over the bristles a cell spans, since interpolation would skip some. The load
// comes from the bristle offsets alone and does not depend on the blend; it may be null.
void SampleHead(const CToolBase* tool, float blend, CPaintCell* cell, float* load, float across, float width) {
  const BrushHeadEntry* previous = tool->previousState.brushHead;
  const BrushHeadEntry* current = tool->currentState.brushHead;
  const float n = BristlesPerCell(width);
  const float position = PositionOf(across);
  if (n <= 1.0f) {
    const Pair pair = PairAt(position);
    const int32_t i = pair.index;
    const uint32_t f = pair.fraction;
    if (load != nullptr) {
      const float l0 = tool->bristleOffsets[i].x;
      *load = l0 + (tool->bristleOffsets[i + 1].x - l0) * static_cast<float>(f) / 255.0f;
    }
    const auto b8 = static_cast<uint32_t>(std::clamp(RoundToEven(static_cast<double>(blend) * 255.0), 0, 255));
    cell->colour = BilinearARGB(previous[i].colour, previous[i + 1].colour, current[i].colour, current[i + 1].colour,
                                f, b8);
    // A cell without colour must not keep height, gloss or metal. The load has already been
    // written by now and stays valid for the caller.
    if (PixelAlpha(cell->colour) == 0) {
      cell->height = 0;
      cell->SetGlossValue(0);
      cell->metal = 0;
      return;
    }
    // First across the head within each state, then from the previous state to the current one.
    const auto across2 = [&](uint32_t p0, uint32_t p1, uint32_t c0, uint32_t c1) {
      return WordStep(WordStep(p0, p1, f), WordStep(c0, c1, f), b8);
    };
    cell->height = static_cast<uint16_t>(across2(previous[i].value, previous[i + 1].value, current[i].value,
                                                 current[i + 1].value));
    cell->SetGlossValue(ByteOf(across2(previous[i].wordA, previous[i + 1].wordA, current[i].wordA,
                                       current[i + 1].wordA)));
    cell->metal = ByteOf(across2(previous[i].wordB, previous[i + 1].wordB, current[i].wordB, current[i + 1].wordB));
    return;
  }

  const Range r = RangeAt(position, n);
  if (load != nullptr) {
    // Divided by the full n and not by the weights' sum, so a cell reaching past the end of the
    // head gets less: position 0 with n = 4 covers only two bristles and yields half their mean.
    double sum = 0;
    for (int32_t i = r.first; i <= r.last; ++i) sum += r.WeightOf(i) * tool->bristleOffsets[i].x;
    *load = static_cast<float>(sum / n);
  }
  const Average p = AverageOf(previous, r);
  const Average c = AverageOf(current, r);
  Average out;
  const double b = blend;
  if (p.paint && c.paint) {
    const auto mix = [b](double from, double to) { return from + (to - from) * b; };
    out.red = mix(p.red, c.red);
    out.green = mix(p.green, c.green);
    out.blue = mix(p.blue, c.blue);
    out.alpha = mix(p.alpha, c.alpha);
    out.value = mix(p.value, c.value);
    out.wordA = mix(p.wordA, c.wordA);
    out.wordB = mix(p.wordB, c.wordB);
  } else if (c.paint || p.paint) {
    // Paint on one side only fades in or out with the blend; its colour stays.
    out = c.paint ? c : p;
    // At a blend of 0.25, paint of alpha 200 only in the current head gives 50, and only in the
    // previous head 150. With paint in neither head this branch is not reached and the result
    // stays zero.
    const double share = c.paint ? b : 1.0 - b;
    out.alpha *= share;
    out.value *= share;
    out.wordA *= share;
    out.wordB *= share;
  }
  Write(cell, out);
}

// Interpolated below, box-averaged above 1.7 bristles a cell.
template <typename Value>
float SampleFloats(float across, float width, Value value) {
  const float n = BristlesPerCell(width);
  const float position = PositionOf(across);
  if (n <= 1.7f) {
    const Pair pair = PairAt(position);
    const float v0 = value(pair.index);
    return v0 + (value(pair.index + 1) - v0) * static_cast<float>(pair.fraction) / 255.0f;
  }
  const Range r = RangeAt(position, n);
  double sum = 0;
  for (int32_t i = r.first; i <= r.last; ++i) sum += r.WeightOf(i) * value(i);
  return static_cast<float>(sum / n);
}

// The colour of a bristle in 16 bits a channel.
struct Paint16 {
  uint32_t red = 0, green = 0, blue = 0, alpha = 0;
  bool Holds() const { return alpha != 0; }
};
// The factor 257 takes 255 to 65535 exactly, and a shift right by 8 takes it back to 255.
Paint16 Paint16Of(uint32_t colour) {
  return {PixelRed(colour) * 257, PixelGreen(colour) * 257, PixelBlue(colour) * 257, PixelAlpha(colour) * 257};
}
Paint16 Halved(Paint16 p) {
  p.alpha /= 2;
  return p;
}
// Two colours mixed by their alphas; a colour alone keeps half its alpha.
Paint16 Mixed(const Paint16& a, const Paint16& b) {
  if (a.Holds() && b.Holds()) {
    const uint32_t total = a.alpha + b.alpha;
    const auto channel = [&](uint32_t x, uint32_t y) {
      // A product of two 16-bit channels nearly fills 32 bits, so the sum of two needs 64. The
      // total is not zero here, as both colours hold paint.
      return static_cast<uint32_t>((uint64_t{x} * a.alpha + uint64_t{y} * b.alpha) / total);
    };
    return {channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue), total / 2};
  }
  if (a.Holds()) return Halved(a);
  if (b.Holds()) return Halved(b);
  return {};
}

}  // namespace

void SampleBrushHead(const CToolBase* tool, float blend, CPaintCell* cell, float* load, float across, float width) {
  SampleHead(tool, blend, cell, load, across, width);
}

void SampleBrushHeadCell(const CToolBase* tool, float blend, CPaintCell* cell, float across, float width) {
  SampleHead(tool, blend, cell, nullptr, across, width);
}

void SampleBristlePairs(const CToolBase* tool, float across, float* first, float* second, float width) {
  *first = SampleFloats(across, width, [tool](int32_t i) { return tool->bristleOffsets[i].x; });
  *second = SampleFloats(across, width, [tool](int32_t i) { return tool->bristleOffsets[i].y; });
}

// The values are indexed by bristle, so the array must hold one for every bristle of the head.
float SampleBristleValues(float across, float width, const float* values) {
  return SampleFloats(across, width, [values](int32_t i) { return values[i]; });
}

// ---- the tool base's brush-head step ----

ResultCode CToolBase::StrokeStep(CanvasOpRecord* target) {
  // Done before the early return too: a step that picks nothing up still leaves both states with
  // the same head, and blending between them changes nothing.
  std::copy(std::begin(currentState.brushHead), std::end(currentState.brushHead), previousState.brushHead);
  const Vec2 left = currentState.leftEdge;
  const Vec2 across = SubtractVec2(currentState.rightEdge, left);
  // Edges less than about one cell apart give no line to spread the bristles along, so the head
  // keeps its paint.
  if (std::sqrt(across.x * across.x + across.y * across.y) - 1.0f < 0.001f) return kResultSuccess;

  CPaintCellNav* paint = target != nullptr ? target->cells : nullptr;
  const CImNav16* protection = target != nullptr && target->selection != nullptr && target->selection->IsValid() != 0
                                   ? target->selection
                                   : nullptr;
  int32_t width = 0;
  int32_t height = 0;
  if (canvas != nullptr) {
    width = canvas->width;
    height = canvas->height;
  } else if (paint != nullptr) {
    width = paint->GetWidth();
    height = paint->GetHeight();
  }
  for (int32_t k = 0; k < kBrushHeadBristles; ++k) {
    // The place on the line follows k, the bristle follows index: with bristleOrder set, the last
    // bristle lies on the left edge and bristle 0 near the right one.
    const int32_t index = bristleOrder != 0 ? kLastBristle - k : k;
    const float share = static_cast<float>(k) / 120.0f;
    const double x = left.x + across.x * share;
    const double y = left.y + across.y * share;
    CPaintCell sampled{};
    const CPaintCell* offered = nullptr;
    // Compared as floats first, so that far-off bristles never reach an
    // integer conversion.
    if (paint != nullptr && x > -1.0 && y > -1.0 && x < width - 1 && y < height - 1) {
      const auto x16 = static_cast<int32_t>(x * 65536.0);
      const auto y16 = static_cast<int32_t>(y * 65536.0);
      // Only a full 255 from either sample shields the cell; lower values still let it be picked
      // up.
      const bool shielded =
          protection != nullptr && (protection->Sample(x16, y16, 1) == 255 || protection->Sample(x16, y16, 0) == 255);
      if (!shielded) {
        sampled = paint->SampleCell(x16, y16);
        offered = &sampled;
      }
    }
    // Called for every bristle, with null where there is no paint to offer: no cells, off the
    // canvas or shielded. The offered cell is a local of this pass, so its pointer is good only
    // during the call.
    PathDab(offered, &currentState.brushHead[index], index);
  }
  return kResultSuccess;
}

ResultCode CToolBase::DiffuseBrushHead() {
  BrushHeadEntry before[kBrushHeadBristles];
  // Each bristle reads its neighbours from this copy; otherwise paint would run along the head in
  // the direction of the loop.
  std::copy(std::begin(currentState.brushHead), std::end(currentState.brushHead), before);
  const auto holds = [&before](int32_t i) { return PixelAlpha(before[i].colour) != 0; };
  // The gloss byte and the metal byte as the one 16-bit number they spread as.
  const auto bytesOf = [](const BrushHeadEntry& e) { return uint64_t{e.gloss} | (uint64_t{e.metal} << 8); };

  for (int32_t k = 0; k < kBrushHeadBristles; ++k) {
    BrushHeadEntry& entry = currentState.brushHead[k];
    const BrushHeadEntry& own = before[k];
    // At either end of the head the bristle stands in for its own missing neighbour.
    const BrushHeadEntry& leftEntry = before[k == 0 ? 0 : k - 1];
    const BrushHeadEntry& rightEntry = before[k == kLastBristle ? k : k + 1];

    const Paint16 neighbours = Mixed(Paint16Of(leftEntry.colour), Paint16Of(rightEntry.colour));
    // With equal alphas a bristle counts for half and each neighbour for a quarter. Missing paint
    // costs alpha: an opaque bristle between empty ones drops from 255 to 127, and an empty one
    // with a single opaque neighbour, halved twice, gets 63. The entry's value is not spread.
    const Paint16 mixed = Mixed(Paint16Of(own.colour), neighbours);
    entry.colour = MakePixel(mixed.alpha >> 8, mixed.red >> 8, mixed.green >> 8, mixed.blue >> 8);

    // Bristle 0 counts as empty here, and has no left neighbour.
    const bool ownPaint = k != 0 && holds(k);
    const bool leftPaint = k > 1 && holds(k - 1);
    const bool rightPaint = holds(k == kLastBristle ? k : k + 1);
    // With own 100, left 40 and right 80 the result is 80; with the right neighbour only, 93. The
    // sums are taken in 64 bits because the words are 32-bit.
    const auto spread = [&](uint64_t o, uint64_t l, uint64_t r) -> uint64_t {
      if (!ownPaint) {
        if (leftPaint && rightPaint) return (l + r) / 2;
        if (rightPaint) return r;
        if (leftPaint) return l;
        return o;
      }
      if (leftPaint && rightPaint) return (l + 2 * o + r) / 4;
      if (rightPaint) return (r + 2 * o) / 3;
      if (leftPaint) return (l + 2 * o) / 3;
      return o;
    };
    uint64_t bytes = spread(bytesOf(own), bytesOf(leftEntry), bytesOf(rightEntry));
    // A neighbour's bytes alone come over halved; its words come over whole.
    if (!ownPaint && leftPaint != rightPaint) bytes /= 2;
    entry.gloss = static_cast<uint8_t>(bytes & 0xFF);
    entry.metal = static_cast<uint8_t>(bytes >> 8);
    entry.wordA = static_cast<uint32_t>(spread(own.wordA, leftEntry.wordA, rightEntry.wordA));
    entry.wordB = static_cast<uint32_t>(spread(own.wordB, leftEntry.wordB, rightEntry.wordB));
  }
  return kResultSuccess;
}
