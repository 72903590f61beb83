/*
 * Checks the view's row arithmetic against its pixel-by-pixel functions. The scalar shortcuts are
 * tested over their whole range, and the row loops run once in each form the processor has. The
 * row form is program-wide state: a test sets it, runs the loop, and puts the best form back
 * before it can leave. The turned rows read a made-up display along walks that cross its edges,
 * its holes and its row padding.
 */
#include "app/canvas/canvas_view_rows.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/imaging/row_targets.h"

namespace {

using view_rows::TurnedWalk;

TEST(CanvasViewRows, Smoothstep32IsSmoothstepForEveryFraction) {
  for (uint32_t f = 0; f < 65536; ++f) ASSERT_EQ(view_rows::Smoothstep(f), view_rows::Smoothstep32(f)) << f;
}

TEST(CanvasViewRows, DivisionByReciprocalIsExactForEveryNumeratorAndDivisor) {
  // (n * m) >> 40 never falls as n grows, and n / d is k over
  // [k * d, k * d + d - 1]: where both ends of every such run give k, so
  // does every numerator between them.
  for (uint32_t d = 1; d <= view_rows::kReciprocalLimit; ++d) {
    // One reciprocal serves all 256 quotients of a divisor. For d = 3 it is 366503875926, and the
    // run 3..5 must give 1: 5 * m / 2^40 is just over 1.667, which the shift cuts to 1.
    const uint64_t m = view_rows::ReciprocalOf(d);
    for (uint64_t k = 0; k <= 255; ++k) {
      // The top quotient has a run of one numerator, because DivideBy promises nothing past 255 *
      // d. For d = 4, quotient 2 is checked at 8 and 11, but quotient 255 at 1020 alone.
      const uint64_t last = k == 255 ? 255 * uint64_t{d} : k * d + d - 1;
      if (view_rows::DivideBy(k * d, m) != k || view_rows::DivideBy(last, m) != k)
        FAIL() << "divisor " << d << " quotient " << k;
    }
  }
}

TEST(CanvasViewRows, EveryMoveRowFormMovesEveryPairOfBytesByEveryWeight) {
  // Pixel k moves every channel from k & 255 toward k >> 8.
  std::vector<CPixel> from(65536), toward(65536), out(65536);
  for (uint32_t k = 0; k < 65536; ++k) {
    // The multiplication copies one byte into all four channels: k = 0x1234 gives 0x34343434 here
    // and 0x12121212 below, so 65536 pixels hold every pair of bytes.
    from[k] = (k & 0xFFu) * 0x01010101u;
    toward[k] = (k >> 8) * 0x01010101u;
  }
  for (RowTarget target : {kRowPlain, kRowAvx2, kRowAvx512}) {
    if (target > BestRowTarget()) continue;
    ASSERT_TRUE(SetRowTarget(target));
    for (uint32_t w = 0; w < 256; ++w) {
      view_rows::MoveRowTowardBy(from.data(), toward.data(), w, out.data(), 65536);
      for (uint32_t k = 0; k < 65536; ++k) {
        if (out[k] != view_rows::MovePixelToward(from[k], toward[k], w)) {
          // FAIL leaves the test at once, so the best form has to be back before it, or later
          // tests would run on this one.
          SetRowTarget(BestRowTarget());
          FAIL() << "row form " << target << " weight " << w << " from " << (k & 0xFFu) << " toward " << (k >> 8);
        }
      }
    }
  }
  SetRowTarget(BestRowTarget());
}

// A display of opaque noise with a translucent column, a transparent pixel
// and an opaque block of one colour, rows padded past its width.
struct TurnedDisplay {
  int32_t width;
  int32_t height;
  intptr_t stride;
  std::vector<CPixel> pixels;
  // Three extra pixels per row make the stride differ from the width. They are opaque noise
  // outside column 5, so a row form that reads past the width would get a plausible pixel where it
  // should report a lone one.
  TurnedDisplay(int32_t w, int32_t h) : width(w), height(h), stride(w + 3), pixels(static_cast<size_t>(h) * (w + 3)) {
    uint32_t seed = 12345;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w + 3; ++x) {
        seed = seed * 1664525u + 1013904223u;
        CPixel p = 0xFF000000u | (seed >> 8);
        // The alpha here is at most 127, so a block touching column 5 is refused. Displays of
        // eight columns or fewer go without it.
        if (x == 5 && w > 8) p = (p & 0x00FFFFFFu) | ((seed >> 1) & 0x7F000000u);
        if (x == 2 && y == 3) p = 0;
        if (x >= 8 && x < 12 && y >= 8 && y < 12) p = 0xFF3060C0u;
        pixels[static_cast<size_t>(y) * stride + x] = p;
      }
    }
  }
  // The walk points into this display's pixels, so the display must outlive it.
  TurnedWalk Walk(int64_t sx, int64_t sy, int64_t dx, int64_t dy) const {
    return TurnedWalk{pixels.data(), stride, width, height, sx, sy, dx, dy};
  }
};

TEST(CanvasViewRows, EveryTurnedRowFormMixesThePixelsTurnedPixelMixes) {
  const TurnedDisplay small(4, 4);
  const TurnedDisplay large(40, 30);
  const TurnedDisplay thin(1, 30);
  struct Case {
    const TurnedDisplay* display;
    int64_t sx, sy, dx, dy;
    int32_t count;
  };
  // The counts cover full groups and leftovers of loops taking 8 or 16 pixels at a time: 80
  // divides evenly, 77 and 19 do not, and 7 is less than one group. The step of 1 << 28 is 4096
  // pixels, so by pixel 18 the position is past 2^32. The display one pixel wide has no pair of
  // columns, so all 40 of its pixels are lone.
  const Case cases[] = {
      // Every fraction across and down, inside a small display.
      {&small, 0, 0, 1, 1, 65536 + 13},
      {&small, 65535, 2 * 65536 + 65535, -1, -1, 65536 + 5},
      // Across the whole display from outside to outside, turned both ways.
      {&large, -3 * 65536 - 777, 2 * 65536 + 12345, 53000, 38000, 77},
      {&large, 45 * 65536, 31 * 65536, -61000, -21000, 80},
      {&large, 10 * 65536 + 999, -65536, 3000, 65000, 31},
      // Steps too long for 32-bit positions along the row.
      {&large, 5 * 65536, 5 * 65536, int64_t{1} << 28, 70000, 19},
      {&thin, 0, 0, 20000, 30000, 40},
      {&large, 65536, 65536, 1000, 1000, 7},
  };
  for (const Case& c : cases) {
    const TurnedWalk walk = c.display->Walk(c.sx, c.sy, c.dx, c.dy);
    for (const int32_t mix : {view_rows::kTurnedSmooth, view_rows::kTurnedLinear, view_rows::kTurnedHalves}) {
      SCOPED_TRACE(::testing::Message() << "walk from " << c.sx << "," << c.sy << " by " << c.dx << "," << c.dy
                                        << " mix " << mix);
      std::vector<CPixel> expected(c.count);
      std::vector<int32_t> expectedAlone;
      for (int32_t i = 0; i < c.count; ++i) {
        if (!view_rows::TurnedPixel(walk, c.sx + i * c.dx, c.sy + i * c.dy, mix, &expected[i]))
          expectedAlone.push_back(i);
      }
      for (RowTarget target : {kRowPlain, kRowAvx2, kRowAvx512}) {
        if (target > BestRowTarget()) continue;
        ASSERT_TRUE(SetRowTarget(target));
        // The filler has alpha 0xDE, while a mix of opaque pixels has alpha 0xFF, so a pixel that
        // was reported as mixed but not written cannot pass.
        std::vector<CPixel> out(c.count, 0xDEADBEEFu);
        std::vector<int32_t> alone(c.count, -1);
        int32_t lone = -1;
        view_rows::TurnedRow(walk, mix, out.data(), alone.data(), &lone, c.count);
        SetRowTarget(BestRowTarget());
        ASSERT_EQ(static_cast<int32_t>(expectedAlone.size()), lone) << "row form " << target;
        alone.resize(lone);
        EXPECT_EQ(expectedAlone, alone) << "row form " << target;
        int32_t wrong = 0;
        size_t next = 0;
        for (int32_t i = 0; i < c.count; ++i) {
          // Lone pixels may hold anything and are skipped. Their indices were gathered in
          // ascending order, so one cursor is enough.
          if (next < expectedAlone.size() && expectedAlone[next] == i) {
            ++next;
            continue;
          }
          if (out[i] == expected[i]) continue;
          if (wrong++ < 3)
            ADD_FAILURE() << "row form " << target << " at " << i << std::hex << ": " << out[i] << " instead of "
                          << expected[i];
        }
        EXPECT_EQ(0, wrong) << "row form " << target;
      }
    }
  }
}

}  // namespace
