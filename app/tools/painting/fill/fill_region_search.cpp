// The flood fill's region search: from the seed under the pen, the connected
// cells that resemble it are taken span by span along rows, each with a
// coverage in the transit entries of the layer's cells.
#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/canvas/proxy_canvas.h"
#include "app/canvas/renderer.h"
#include "app/cells/paint_cell_nav.h"
#include "app/tools/base/dab_rendering.h"
#include "app/tools/base/tool_services.h"
#include "app/tools/painting/fill/fill_cells.h"
#include "app/tools/painting/fill/fill_services.h"
#include "app/tools/painting/fill/fill_tool.h"
#include "framework/core/memory_hooks.h"
#include "framework/core/timer.h"
#include "framework/imaging/gamma_tables.h"
#include "framework/ui/app_base.h"
#include "framework/ui/tablet_manager.h"
#include "platform/clock.h"

using fill_cells::CellReader;
using fill_cells::GapReader;

namespace {

// A long span of a gap area waits for the next pause until this many cells
// were found since the last one, so that large fills do not crawl.
constexpr int64_t kCellsBetweenPauses = 400;

// The script states the search tells apart.
constexpr int32_t kScriptRecording = 1;
constexpr int32_t kScriptPlaying = 3;

// The match test of the search with its readers: MatchCell's rules, the
// protection first, cells outside the map never matching.
class Matcher {
 public:
  // Keeps a reference to the tool and reads its seed and tolerance when a new colour is asked for,
  // so these must be set beforehand and stay unchanged while the matcher lives. The sampled map is
  // used without a null test; both public callers and the search check it first.
  Matcher(const CFillTool& tool, CPaintCellMap* sampled, CImNav16* protection)
      : tool_(tool), cells_(sampled), protection_(protection) {
    const Rect bounds = sampled->GetBounds();
    width_ = bounds.right - bounds.left;
    height_ = bounds.bottom - bounds.top;
  }

  // Makes no bounds test, so a caller must pass a cell inside the map or go through Matches.
  // Protection depends on the position and not on the colour, which is why it is tested before the
  // kept answer is used.
  uint16_t Coverage(int32_t x, int32_t y) {
    if (fill_cells::IsFullyProtected(fill_cells::ProtectionAt(protection_, x, y))) return 0;
    // Areas of one colour are the common case: the last answer is kept.
    const uint32_t colour = cells_.ColourAt(x, y);
    // Colour 0 is a real cell value. Without known_, a first cell of colour 0 would equal the
    // initial lastColour_ and get coverage 0 without being matched.
    if (colour != lastColour_ || !known_) {
      lastColour_ = colour;
      lastCoverage_ = tool_.MatchColour(colour);
      known_ = true;
    }
    return lastCoverage_;
  }
  // The bounds test runs before Coverage, so the passage rule may ask for cells one or two steps
  // beyond the edge.
  bool Matches(int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < width_ && y < height_ && Coverage(x, y) != 0;
  }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

 private:
  const CFillTool& tool_;
  CellReader cells_;
  CImNav16* protection_;
  uint32_t lastColour_ = 0;
  uint16_t lastCoverage_ = 0;
  bool known_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

// The narrow-passage rule on the matcher.
int32_t StaysNarrow(Matcher& match, int32_t x, int32_t y, int32_t forward, int32_t vertical) {
  // The result is 0 where the corridor opens out ahead and 1 where it stays narrow. A nonzero
  // forward looks towards larger coordinates, zero towards smaller ones.
  const int32_t s = forward != 0 ? 1 : -1;
  if (vertical != 0) {
    // A corridor one cell high, looked along the row.
    for (const int32_t r : {y - 1, y + 1}) {
      const int32_t r2 = r == y - 1 ? y - 2 : y + 2;
      if (match.Matches(x + s, r) && match.Matches(x + 2 * s, r)) {
        // An opening needs a 2 x 2 block beside the corridor's line. With a corridor in row 2 and
        // s = 1, cell (10,2) sees (11,3) and (12,3) match; as (12,2) matches too, the answer is 0.
        // A side branch only one cell wide does not count.
        if (match.Matches(x + 2 * s, y) || (match.Matches(x + s, r2) && match.Matches(x + 2 * s, r2))) return 0;
      }
    }
    return 1;
  }
  // A corridor one cell wide, looked along the column.
  for (const int32_t k : {x - 1, x + 1}) {
    const int32_t k2 = k == x - 1 ? x - 2 : x + 2;
    if (match.Matches(k, y + s) && match.Matches(k, y + 2 * s)) {
      if (match.Matches(x, y + 2 * s) || (match.Matches(k2, y + s) && match.Matches(k2, y + 2 * s))) return 0;
    }
  }
  return 1;
}

// The pending seeds: a singly linked stack, the newest first.
class SeedStack {
 public:
  SeedStack() = default;
  ~SeedStack() { Clear(); }
  SeedStack(const SeedStack&) = delete;
  SeedStack& operator=(const SeedStack&) = delete;

  // A seed that cannot be allocated is dropped: the cells it would have
  // reached may stay unfilled.
  bool Push(int32_t x, int32_t y, uint32_t level) {
    void* block = MemAlloc(sizeof(FillSeed));
    if (block == nullptr) return false;
    auto* seed = new (block) FillSeed{top_, x, y, level};
    top_ = seed;
    return true;
  }
  // The node is copied out before it is freed. The copy's next still points at a node the stack
  // owns, so callers use only the position and level.
  bool Pop(FillSeed* out) {
    if (top_ == nullptr) return false;
    FillSeed* seed = top_;
    *out = *seed;
    top_ = seed->next;
    MemFree(seed);
    return true;
  }
  // Popping frees each node in turn, without recursion, so the depth of the stack does not matter.
  void Clear() {
    FillSeed seed;
    while (Pop(&seed)) {
    }
  }

 private:
  FillSeed* top_ = nullptr;
};

// The mode word of the canvas as the tools read it: 0 on a document's own
// canvas, 1 on a proxy canvas.
int32_t CanvasModeWord(CCanvas* canvas) { return dynamic_cast<CProxyCanvas*>(canvas) != nullptr ? 1 : 0; }

}  // namespace

// Returns a coverage from 0 (not taken) to 65535 (fully taken). The seed's alpha picks the rule: a
// transparent seed compares alpha only, any other seed compares colour in linear light.
uint16_t CFillTool::MatchColour(uint32_t colour) const {
  const uint32_t a = colour >> 24;
  if (seedAlpha == 0) {
    // A transparent seed takes the cells of little enough paint.
    const auto t = static_cast<uint32_t>(std::max(0, RoundToEven(static_cast<double>(effectiveTolerance) * 65535.0)));
    if (a == 0) return 0xFFFF;
    // Multiplying by 257 widens alpha to 16 bits, 255 becoming 65535. At tolerance 0.5, t is
    // 32768: alpha 127 gives 32639 and passes, 128 gives 32896 and fails. With t = 0 every painted
    // cell returns here, which also keeps the division below from dividing by zero.
    if (a * 257u >= t) return 0;
    if (effectiveSoftEdge == 0) return 0xFFFF;
    // Coverage falls as alpha nears the limit. With t = 32768, alpha 64 gives 16448 x 65535 /
    // 32768 = 32895, so the coverage is 32640.
    return static_cast<uint16_t>(65535u - static_cast<uint32_t>((uint64_t{a} * 257u * 65535u) / t));
  }
  if (a == 0) return 0;
  return MatchLinear(colour);
}

// The distance is the largest difference of the three channels, not their sum, so one channel
// beyond the tolerance is enough to reject a cell.
uint16_t CFillTool::MatchLinear(uint32_t colour) const {
  const float red = static_cast<float>(Gamma8To12[(colour >> 16) & 0xFF]) / 4095.0f;
  const float green = static_cast<float>(Gamma8To12[(colour >> 8) & 0xFF]) / 4095.0f;
  const float blue = static_cast<float>(Gamma8To12[colour & 0xFF]) / 4095.0f;
  const float d = std::max({std::fabs(linearSeed[0] - red), std::fabs(linearSeed[1] - green),
                            std::fabs(linearSeed[2] - blue)});
  const float t = effectiveTolerance;
  if (d > t) return 0;
  if (effectiveSoftEdge == 0) return 0xFFFF;
  uint32_t w = 0;
  // A tolerance near zero would make d / t meaningless, so here only an exact match gets coverage.
  if (t < 0.001f) {
    w = d == 0.0f ? 0xFFFFu : 0u;
  } else {
    // For example, d = 0.1 at t = 0.4 gives 65535 - 16384 = 49151. At d equal to t the result is
    // 0, so with a soft edge that cell is not taken although it passed the test above.
    w = 65535u - static_cast<uint32_t>(RoundToEven(static_cast<double>(std::min(d / t, 1.0f)) * 65535.0));
  }
  const uint32_t a = colour >> 24;
  // Cells fainter than the seed are weakened in proportion: alpha 128 against a seed of 255 turns
  // 65535 into 32896. The divisor is not zero, because MatchColour handles a transparent seed
  // itself. A hard edge returns earlier and ignores this.
  if (a < static_cast<uint32_t>(seedAlpha)) w = w * a / static_cast<uint32_t>(seedAlpha);
  return static_cast<uint16_t>(w);
}

// Builds a matcher for a single answer, so nothing is kept between calls; the search holds one
// matcher for its whole run instead.
uint16_t CFillTool::MatchCell(int32_t x, int32_t y, CPaintCellMap* sampled, CImNav16* protection) {
  if (sampled == nullptr) return 0;
  const Rect bounds = sampled->GetBounds();
  if (x < bounds.left || y < bounds.top || x >= bounds.right || y >= bounds.bottom) return 0;
  Matcher match(*this, sampled, protection);
  return match.Coverage(x, y);
}

int32_t CFillTool::PassageStaysNarrow(int32_t x, int32_t y, int32_t forward, int32_t vertical,
                                      CPaintCellMap* sampled, CImNav16* protection) {
  if (sampled == nullptr) return 1;
  Matcher match(*this, sampled, protection);
  return StaysNarrow(match, x, y, forward, vertical);
}

void CFillTool::SearchRegion(Point seed, CanvasOpRecord* target, CPaintCellMap* sampled,
                             CTileMapBase<uint8_t>* gapMap) {
  // Colours are read from the sampled map while coverages go to the target's map, and the two may
  // differ. fillBounds is only ever widened below, so the caller must set it to a starting cell
  // first.
  if (target == nullptr || target->cells == nullptr || sampled == nullptr) return;
  // Both stay resident while their navigators live.
  CPaintCellNav sampledCells(sampled);
  CPaintCellMap* targetMap = target->cells->GetMap();
  CPaintCellNav targetCells(targetMap);
  if (sampledCells.IsValid() == 0 || targetCells.IsValid() == 0) return;

  const int32_t scriptState = GetToolDocumentServices()->GetScriptState(canvas);
  const bool recording = scriptState == kScriptRecording;
  const bool playing = scriptState == kScriptPlaying;
  FillInterruption recorded;
  if (playing) recorded = GetFillToolServices()->GetFillInterruption(canvas);

  uint32_t colour = 0;
  GetCurrentColourARGB(&colour);
  Matcher match(*this, sampled, target->selection);
  TransitAccess transit(targetMap, colour);
  GapReader gaps(gapMap);
  // The gap level selects one of three modes: 0 fills plainly, 1 applies the narrow-passage rule,
  // and higher values follow the gap map if there is one.
  const bool useGaps = gapMap != nullptr && gapLevel > 1;
  const bool narrowRule = gapLevel == 1;
  const int32_t width = match.Width();
  const int32_t height = match.Height();

  float rate = animationRate;
  if (playing && recorded.count != 0) rate = recorded.replayRate != 0 ? recorded.rate : 0.0f;
  // A replayed interruption counts as animated even at rate 0. Its delay is then 0, so spans are
  // drawn without waiting.
  const bool animated = rate > 0.0f || (playing && recorded.count != 0);
  const auto delay = static_cast<uint32_t>(rate * rate * 80.0f);
  int64_t cellsSincePause = 0;

  SeedStack seeds;
  // The first seed starts at level 0 whatever the gap map holds there, so the fill can climb from
  // it into any level.
  if (!seeds.Push(seed.x, seed.y, 0)) return;
  int32_t taken = 0;
  // The key state is asked once a millisecond at most: on the desktop each
  // question is a round trip to the display.
  uint32_t keyAskedAt = plat::MillisecondClock() - 1;
  bool escape = false;
  FillSeed current;
  while (seeds.Pop(&current)) {
    ++taken;
    const int32_t X = current.x;
    const int32_t Y = current.y;
    const uint32_t L = current.level;

    // keyAskedAt starts one behind the clock, so the first seed asks for the key and an Escape
    // already held stops the fill before any cell is written. Between questions the last answer
    // stands.
    if (const uint32_t now = plat::MillisecondClock(); now != keyAskedAt) {
      keyAskedAt = now;
      escape = IsCanvasKeyDown(kKeyEscape) != 0;
    }
    // taken includes the seed just popped, which is not filled. A count of 3 therefore means two
    // finished spans, and playback stops at its third seed in the same place.
    if (escape || (playing && recorded.count != 0 && taken >= recorded.count)) {
      seeds.Clear();
      if (CanvasModeWord(canvas) == 0 && recording && symmetryIndex == 0 && animationRate > 0.0f)
        (void)GetFillToolServices()->WriteFillInterrupted(canvas, taken, animationRate);
      break;
    }

    transit.Write(X, Y, match.Coverage(X, Y));

    int32_t left = X;
    while (left > 0) {
      const int32_t k = left - 1;
      // left moves before the tests, so stopping at a taken cell leaves that cell inside the span
      // and its neighbours above and below are scanned again. The other stops step back to k + 1,
      // except the narrow rule, which keeps the cell it has just written.
      left = k;
      if (transit.IsTaken(k, Y) != 0) break;
      const uint32_t u = match.Coverage(k, Y);
      if (u == 0) {
        left = k + 1;
        break;
      }
      if (useGaps) {
        const uint32_t g = gaps.LevelAt(k, Y);
        // Levels may only rise along the fill. A span at level 220 hands over to a cell at 242
        // through a new seed, but one at 242 stops before a cell at 220. This keeps a fill that
        // has climbed into an opening from descending into the room behind it.
        if (g < L) {
          left = k + 1;
          break;
        }
        if (g > L) {
          seeds.Push(k, Y, g);
          left = k + 1;
          break;
        }
      }
      transit.Write(k, Y, u);
      if (narrowRule) {
        // A matching cell above or below means this is no corridor one cell high, so the passage
        // test is skipped and the span goes on.
        if ((Y > 0 && match.Matches(k, Y - 1)) || (Y < height - 1 && match.Matches(k, Y + 1))) continue;
        if (k - 1 >= 0 && match.Matches(k - 1, Y) && StaysNarrow(match, k, Y, 0, 1) == 0) break;
      }
    }

    int32_t right = X;
    if (X < width - 1) {
      // Starts from the row's end and is pulled back only if the loop stops early. Unlike on the
      // left, a taken cell stays outside the span.
      right = width - 1;
      for (int32_t k = X + 1; k <= width - 1; ++k) {
        if (transit.IsTaken(k, Y) != 0) {
          right = k - 1;
          break;
        }
        const uint32_t u = match.Coverage(k, Y);
        if (u == 0) {
          right = k - 1;
          break;
        }
        if (useGaps) {
          const uint32_t g = gaps.LevelAt(k, Y);
          if (g < L) {
            right = k - 1;
            break;
          }
          if (g > L) {
            seeds.Push(k, Y, g);
            right = k - 1;
            break;
          }
        }
        transit.Write(k, Y, u);
        if (narrowRule) {
          if (match.Matches(k, Y - 1) || match.Matches(k, Y + 1)) continue;
          if (k + 1 < width && match.Matches(k + 1, Y) && StaysNarrow(match, k, Y, 1, 1) == 0) {
            right = k;
            break;
          }
        }
      }
    }
    right = std::min(right, width - 1);

    // The tiles a partly protected cell of the span lies in are copied before
    // the fill changes them.
    if (target->selection != nullptr) BackUpProtectedTiles(target, Rect{left, Y, right + 1, Y + 1});

    for (const int32_t r : {Y - 1, Y + 1}) {
      if (r < 0 || r >= height) continue;
      uint32_t runLevel = L;
      bool inRun = false;
      // Each run of free cells at one level gets a single seed at its first cell, since that
      // seed's own span covers the rest. A row with one blocked cell in the middle of five gets
      // two seeds; a change of level also starts a new run.
      for (int32_t k = left; k <= right; ++k) {
        const uint32_t g = useGaps ? gaps.LevelAt(k, r) : 0;
        if (g < L) {
          runLevel = g;
          inRun = false;
        } else if (transit.IsTaken(k, r) != 0 || match.Coverage(k, r) == 0) {
          inRun = false;
        } else if (!inRun || g != runLevel) {
          inRun = true;
          runLevel = g;
          if (narrowRule && left == right && StaysNarrow(match, k, Y, 1, 0) == 0) {
            inRun = false;
          } else {
            seeds.Push(k, r, g);
          }
        }
      }
    }

    // These bounds are inclusive: a fill of the single cell (2,2) leaves 2 in all four fields.
    fillBounds.left = std::min(fillBounds.left, left);
    fillBounds.right = std::max(fillBounds.right, right);
    fillBounds.top = std::min(fillBounds.top, Y);
    fillBounds.bottom = std::max(fillBounds.bottom, Y);
    if (canvas != nullptr) canvas->AddDirtySpan(Y, left, right);

    if (animated) {
      cellsSincePause += right - left;
      int32_t showNow = 0;
      if (L == 0 || cellsSincePause > kCellsBetweenPauses) {
        for (;;) {
          if (plat::MillisecondClock() - animationMilliseconds >= delay) break;
          // Escape only ends the wait here. The span is still drawn, and the check at the next
          // popped seed ends the fill.
          if (IsCanvasKeyDown(kKeyEscape) != 0) break;
          if (CAppBase* app = GetApp()) app->DiscardMouseMessages();
          if (TabletManager* tablet = CanvasTabletManager()) tablet->QueryStylusState();
          plat::Sleep(1);
        }
        animationSeconds = static_cast<uint32_t>(plat::CalendarSeconds());
        // The clock restarts before the span is drawn, so drawing time counts towards the next
        // delay.
        animationMilliseconds = plat::MillisecondClock();
        animationMicroseconds = MicrosecondClock();
        cellsSincePause = 0;
        showNow = 1;
      }
      RenderFilledSpan(Y, left, right, showNow);
    }
  }
}

// Draws one span by narrowing the canvas's dirty area to it for the render call and then putting
// the collected area back. An early return between the two would lose the dirty area gathered by
// the rest of the fill.
void CFillTool::RenderFilledSpan(int32_t row, int32_t first, int32_t last, int32_t showNow) {
  CCanvas* view = canvas;
  if (view == nullptr || row < 0 || row >= view->height || last < first) return;
  if (view->spanMin.size <= row || view->spanMax.size <= row) return;
  const int32_t rowMin = view->dirtyRowMin;
  const int32_t rowMax = view->dirtyRowMax;
  const int32_t colMin = view->dirtyColMin;
  const int32_t colMax = view->dirtyColMax;
  const int32_t spanLo = view->spanMin.data[row];
  const int32_t spanHi = view->spanMax.data[row];

  // The inner maximum keeps the upper limit at 0 or more for an empty width, as std::clamp needs
  // limits in order.
  const int32_t lo = std::clamp(first, 0, std::max(view->width - 1, 0));
  const int32_t hi = std::clamp(last, lo, std::max(view->width - 1, 0));
  view->dirtyColMin = lo;
  view->dirtyColMax = hi;
  view->dirtyRowMin = row;
  view->dirtyRowMax = row;
  view->spanMin.data[row] = lo;
  view->spanMax.data[row] = hi;
  if (CTN3Renderer* renderer = GetProgramRenderer(); renderer != nullptr && view->displayImage != nullptr)
    (void)renderer->RenderRegion(view->displayImage, view, 0, nullptr, kSelectionWithCheckerboard, nullptr, nullptr);
  const float zoom = view->zoom > 0.0f ? view->zoom : 1.0f;
  // The margin is about two screen pixels expressed in cells, and at least one cell: 8 cells at
  // zoom 0.25, 1 cell at zoom 4.
  const int32_t m = std::max(1, RoundToEven(2.0 / static_cast<double>(zoom)));
  const Rect around{first - m, row - m, last + 1 + m, row + 1 + m};
  view->updater.InvalidateCanvasRect(ScaleRect(around, zoom), showNow);

  view->dirtyRowMin = rowMin;
  view->dirtyRowMax = std::min(rowMax, view->height - 1);
  view->dirtyColMin = colMin;
  view->dirtyColMax = colMax;
  view->spanMin.data[row] = spanLo;
  view->spanMax.data[row] = spanHi;
}
