/*
 * Row kernels that mix, turn, sum and halve rows of 32-bit pixels. The mixing kernels widen
 * channels to 16-bit lanes, move them toward a second pixel by a weight of 0 to 255 and narrow
 * them again, four pixels at a time, with short tails run through padded copies. TurnedRow walks a
 * source image in 16.16 fixed point, eight pixels at a time where positions fit 32 bits, and lists
 * in alone the output indices it did not mix, which the caller has to settle afterwards.
 * AddColumnSums and HalveRow are plain loops over packed channels.
 */
#include "app/canvas/canvas_view_rows.h"

#include <cstring>

#include "framework/imaging/row_targets.h"

namespace {

// Four pixels as bytes, and the same widened to 16-bit lanes, in which every
// product of the arithmetic fits: a difference of at most 255 times a weight
// of at most 255, plus the rounding term, stays below 65536.
typedef uint8_t Bytes4 __attribute__((vector_size(16)));
// Sixteen lanes: four pixels of four channels, in the byte order the pixels have in memory.
typedef uint16_t Lanes4 __attribute__((vector_size(32)));
// The same lanes with a sign, needed because a channel may move down as well as up.
typedef int16_t Signed4 __attribute__((vector_size(32)));

// Tied to the vector types above: four pixels fill one Bytes4, so this number cannot change
// without them.
constexpr int32_t kChunk = 4;

// The loops pass vectors only through these statement macros, never as
// arguments, so that the plain form keeps the plain calling convention.
#define VIEW_LOAD(pointer)                             \
  ({                                                   \
    Bytes4 bytes_;                                     \
    std::memcpy(&bytes_, (pointer), sizeof bytes_);    \
    __builtin_convertvector(bytes_, Lanes4);           \
  })
// Narrowing keeps the low byte of each lane. That loses nothing after VIEW_MOVE, whose result lies
// between its two byte inputs.
#define VIEW_STORE(pointer, lanes)                            \
  do {                                                        \
    const Bytes4 bytes_ = __builtin_convertvector((lanes), Bytes4); \
    std::memcpy((pointer), &bytes_, sizeof bytes_);           \
  } while (0)
// Reads 32 bytes, so four consecutive Weights4 must hold sixteen 16-bit weights, one for each
// channel in the pixels' byte order. The copy asks for no alignment.
#define VIEW_WEIGHTS(pointer)                         \
  ({                                                  \
    Lanes4 weights_;                                  \
    std::memcpy(&weights_, (pointer), sizeof weights_); \
    weights_;                                         \
  })
// MoveToward lane by lane: the channels are bytes, so the difference, its
// size and the step fit signed 16-bit lanes, and the step takes the
// difference's sign by the mask of its sign bit.
#define VIEW_MOVE(a, b, w)                                               \
  ({                                                                     \
    const Lanes4 a_ = (a);                                               \
    const Signed4 diff_ = __builtin_convertvector((b) - a_, Signed4);    \
    const Signed4 sign_ = diff_ >> 15;                                   \
    const Lanes4 d_ = __builtin_convertvector((diff_ ^ sign_) - sign_, Lanes4); \
    const Signed4 t_ = __builtin_convertvector((d_ * (w) + 127) >> 8, Signed4); \
    a_ + __builtin_convertvector((t_ ^ sign_) - sign_, Lanes4);          \
  })

// Four pixel pairs, each loaded as one 8-byte word, as the first pixels'
// lanes and the second pixels' lanes, built in registers.
typedef uint64_t Pairs4 __attribute__((vector_size(32)));
// The eight pixels of four pairs, in memory order.
typedef uint32_t Words8 __attribute__((vector_size(32)));
// Four whole pixels, the step between shuffling words and widening bytes.
typedef uint32_t Pixels4 __attribute__((vector_size(16)));
// Copying the pairs back out as words restores memory order, so even words are the first pixels
// and odd words the second ones. The results are assigned to first and second, which must be
// existing Lanes4 variables.
#define VIEW_PAIRS(q0, q1, q2, q3, first, second)                     \
  do {                                                                \
    const Pairs4 pairs_ = {(q0), (q1), (q2), (q3)};                   \
    Words8 words_;                                                   \
    std::memcpy(&words_, &pairs_, sizeof words_);                     \
    const Pixels4 a_ = __builtin_shufflevector(words_, words_, 0, 2, 4, 6); \
    const Pixels4 b_ = __builtin_shufflevector(words_, words_, 1, 3, 5, 7); \
    Bytes4 bytesA_, bytesB_;                                          \
    std::memcpy(&bytesA_, &a_, sizeof bytesA_);                       \
    std::memcpy(&bytesB_, &b_, sizeof bytesB_);                       \
    (first) = __builtin_convertvector(bytesA_, Lanes4);               \
    (second) = __builtin_convertvector(bytesB_, Lanes4);              \
  } while (0)

// Runs chunk(i, count) over the row four pixels at a time; the last one to
// three pixels go through padded copies of the inputs.
#define VIEW_ROWS(count, inputs, chunk)                                   \
  do {                                                                    \
    int32_t i_ = 0;                                                       \
    for (; i_ + kChunk <= (count); i_ += kChunk) chunk(i_);               \
    if (i_ < (count)) {                                                   \
      const int32_t left_ = (count) - i_;                                 \
      inputs(i_, left_);                                                  \
    }                                                                     \
  } while (0)

// Eight pixels of a turned row: their positions and words in 32-bit lanes.
typedef int32_t Ints8 __attribute__((vector_size(32)));
// A 32-bit weight seen as two halves. On a little-endian target the even half holds the low 16
// bits, which is all a weight of at most 255 needs, so TURNED_SPREAD picks only even halves.
typedef uint16_t Halves16 __attribute__((vector_size(32)));

// One Words8 of positions. The mixing still runs four pixels at a time, as two halves of this
// chunk.
constexpr int32_t kTurnedChunk = 8;

// Smoothstep32 lane by lane.
#define TURNED_SMOOTHSTEP(f)                                   \
  ({                                                           \
    const Words8 f_ = (f);                                     \
    const Words8 f2_ = (f_ * f_) >> 16;                        \
    const Words8 g_ = 0x18000u - f_;                           \
    (f2_ * (g_ >> 7) + ((f2_ * (g_ & 127u)) >> 7)) >> 16;      \
  })
// The weights of pixels 0-3 (or 4-7) of the eight, each in its pixel's four
// channel lanes. The mix goes four pixels at a time, in 256-bit vectors that
// every form has whole.
#define TURNED_SPREAD(w, first)                                                                   \
  ({                                                                                              \
    Halves16 h_;                                                                                  \
    const Words8 w_ = (w);                                                                        \
    std::memcpy(&h_, &w_, sizeof h_);                                                             \
    static_cast<Lanes4>(__builtin_shufflevector(h_, h_, first, first, first, first, first + 2, first + 2, \
                                                first + 2, first + 2, first + 4, first + 4, first + 4, \
                                                first + 4, first + 6, first + 6, first + 6, first + 6)); \
  })

// Pixels h to h + 3 of the eight mixed from their pairs in p, q (upper)
// and r, t (lower) by the spread weights x and y, to out.
#define TURNED_FOUR(p, q, r, t, h, x, y, out)                                                     \
  do {                                                                                            \
    const Lanes4 weightX_ = (x);                                                                  \
    const Lanes4 top_ = VIEW_MOVE(TURNED_HALF(p, h), TURNED_HALF(q, h), weightX_);                \
    const Lanes4 bottom_ = VIEW_MOVE(TURNED_HALF(r, h), TURNED_HALF(t, h), weightX_);             \
    VIEW_STORE((out) + (h), VIEW_MOVE(top_, bottom_, (y)));                                       \
  } while (0)
// Lanes h to h + 3 of eight pixels widened to their channels.
#define TURNED_HALF(words, h)                                                                                \
  ({                                                                                                         \
    const Pixels4 half_ = (h) == 0 ? __builtin_shufflevector((words), (words), 0, 1, 2, 3)                   \
                                   : __builtin_shufflevector((words), (words), 4, 5, 6, 7);                  \
    Bytes4 bytes_;                                                                                           \
    std::memcpy(&bytes_, &half_, sizeof bytes_);                                                             \
    __builtin_convertvector(bytes_, Lanes4);                                                                 \
  })
// Eight pairs, each one 8-byte word, as their first and their second pixels.
#define TURNED_SPLIT(pairs, first, second)                                                                   \
  do {                                                                                                       \
    const Pairs4 low_ = {(pairs)[0], (pairs)[1], (pairs)[2], (pairs)[3]};                                    \
    const Pairs4 high_ = {(pairs)[4], (pairs)[5], (pairs)[6], (pairs)[7]};                                   \
    Words8 lowWords_, highWords_;                                                                            \
    std::memcpy(&lowWords_, &low_, sizeof lowWords_);                                                        \
    std::memcpy(&highWords_, &high_, sizeof highWords_);                                                     \
    (first) = __builtin_shufflevector(lowWords_, highWords_, 0, 2, 4, 6, 8, 10, 12, 14);                     \
    (second) = __builtin_shufflevector(lowWords_, highWords_, 1, 3, 5, 7, 9, 11, 13, 15);                    \
  } while (0)

}  // namespace

namespace view_rows {

// Moves every channel of a toward b by that channel's own weight. Each step loads its pixels
// before storing at the same index, so out may be the very row a or b, but not one shifted against
// it. A count of zero or less writes nothing.
TINTORA_ROW_FORMS(MoveRowToward, (const CPixel* a, const CPixel* b, const Weights4* w, CPixel* out, int32_t count),
                  (a, b, w, out, count), {
                    auto chunk = [&](int32_t i) __attribute__((always_inline)) {
                      // The step is (difference * weight + 127) >> 8, taken on the size of the
                      // difference, so it is equal both ways: from 10 to 20 at weight 128, 1407 >>
                      // 8 is 5 and gives 15, and from 20 to 10 also gives 15. Weight 0 leaves a as
                      // it is, while weight 255 from 0 to 255 stops at 254.
                      const Lanes4 m = VIEW_MOVE(VIEW_LOAD(a + i), VIEW_LOAD(b + i), VIEW_WEIGHTS(w + i));
                      VIEW_STORE(out + i, m);
                    };
                    auto tail = [&](int32_t i, int32_t left) __attribute__((always_inline)) {
                      // The vector loads always take four pixels, so the one to three left are
                      // copied into full-size buffers first. Loading straight from a + i would
                      // read past the end of the row.
                      CPixel pa[kChunk] = {}, pb[kChunk] = {}, po[kChunk];
                      Weights4 pw[kChunk] = {};
                      std::memcpy(pa, a + i, sizeof(CPixel) * left);
                      std::memcpy(pb, b + i, sizeof(CPixel) * left);
                      std::memcpy(pw, w + i, sizeof(Weights4) * left);
                      const Lanes4 m = VIEW_MOVE(VIEW_LOAD(pa), VIEW_LOAD(pb), VIEW_WEIGHTS(pw));
                      VIEW_STORE(po, m);
                      // Only the real pixels go back, so the memory after the row stays untouched
                      // and the results of the padding are dropped.
                      std::memcpy(out + i, po, sizeof(CPixel) * left);
                    };
                    VIEW_ROWS(count, tail, chunk);
                  })

TINTORA_ROW_FORMS(MixColumnPairsRow,
                  (const CPixel* source, const int32_t* columns, const Weights4* w, CPixel* out, int32_t count),
                  (source, columns, w, out, count), {
                    // Each pair is two neighbouring pixels: one 8-byte load.
                    auto pairs = [&](int32_t i, int32_t left, CPixel* pa, CPixel* pb) __attribute__((always_inline)) {
                      // Serves the tail alone: it fills the first left entries of pa and pb, and
                      // the others keep the zeros the caller put there.
                      for (int32_t k = 0; k < left; ++k) {
                        uint64_t pair;
                        // Reads pixels columns[i + k] and the one after it, so a column index may
                        // be at most the source width minus 2. The copy is used because a pixel
                        // address need not be aligned for an 8-byte word.
                        std::memcpy(&pair, source + columns[i + k], sizeof pair);
                        // The low half is the pixel at the lower address, which holds on a
                        // little-endian target.
                        pa[k] = static_cast<CPixel>(pair);
                        pb[k] = static_cast<CPixel>(pair >> 32);
                      }
                    };
                    auto chunk = [&](int32_t i) __attribute__((always_inline)) {
                      uint64_t q[kChunk];
                      // The columns may repeat or jump, as when a row is enlarged or shrunk, so
                      // each pair needs a load of its own.
                      for (int32_t k = 0; k < kChunk; ++k) std::memcpy(&q[k], source + columns[i + k], sizeof q[k]);
                      Lanes4 first, second;
                      // Unlike the tail, the pairs are split in registers here, without a pass
                      // through two pixel arrays.
                      VIEW_PAIRS(q[0], q[1], q[2], q[3], first, second);
                      const Lanes4 m = VIEW_MOVE(first, second, VIEW_WEIGHTS(w + i));
                      VIEW_STORE(out + i, m);
                    };
                    auto tail = [&](int32_t i, int32_t left) __attribute__((always_inline)) {
                      CPixel pa[kChunk] = {}, pb[kChunk] = {}, po[kChunk];
                      // Zeroed weights and pixels make the unused lanes defined; their results are
                      // not copied out.
                      Weights4 pw[kChunk] = {};
                      pairs(i, left, pa, pb);
                      std::memcpy(pw, w + i, sizeof(Weights4) * left);
                      const Lanes4 m = VIEW_MOVE(VIEW_LOAD(pa), VIEW_LOAD(pb), VIEW_WEIGHTS(pw));
                      VIEW_STORE(po, m);
                      std::memcpy(out + i, po, sizeof(CPixel) * left);
                    };
                    VIEW_ROWS(count, tail, chunk);
                  })

TINTORA_ROW_FORMS(MoveRowTowardBy, (const CPixel* a, const CPixel* b, uint32_t w, CPixel* out, int32_t count),
                  (a, b, w, out, count), {
                    const Lanes4 weight = Lanes4{} + static_cast<uint16_t>(w);
                    auto chunk = [&](int32_t i) __attribute__((always_inline)) {
                      // One weight serves all channels of all pixels. It must be at most 255 to
                      // keep the products within their lanes: at 64, a channel goes from 100
                      // toward 200 by 6527 >> 8, which is 25, to 125.
                      const Lanes4 m = VIEW_MOVE(VIEW_LOAD(a + i), VIEW_LOAD(b + i), weight);
                      VIEW_STORE(out + i, m);
                    };
                    auto tail = [&](int32_t i, int32_t left) __attribute__((always_inline)) {
                      // No padded weights are needed here, since the weight vector does not depend
                      // on the position in the row.
                      CPixel pa[kChunk] = {}, pb[kChunk] = {}, po[kChunk];
                      std::memcpy(pa, a + i, sizeof(CPixel) * left);
                      std::memcpy(pb, b + i, sizeof(CPixel) * left);
                      const Lanes4 m = VIEW_MOVE(VIEW_LOAD(pa), VIEW_LOAD(pb), weight);
                      VIEW_STORE(po, m);
                      std::memcpy(out + i, po, sizeof(CPixel) * left);
                    };
                    VIEW_ROWS(count, tail, chunk);
                  })

TINTORA_ROW_FORMS(TurnedRow,
                  (const TurnedWalk& walk, int32_t mix, CPixel* out, int32_t* alone, int32_t* aloneCount,
                   int32_t count),
                  (walk, mix, out, alone, aloneCount, count), {
                    int32_t lone = 0;
                    int32_t i = 0;
                    // Eight pixels at a time in 32-bit positions, where the
                    // whole row's fit: the walk is linear, so both ends do.
                    const int64_t lastX = walk.sx + static_cast<int64_t>(count - 1) * walk.dx;
                    const int64_t lastY = walk.sy + static_cast<int64_t>(count - 1) * walk.dy;
                    auto fits = [](int64_t p) { return p >= INT32_MIN && p <= INT32_MAX; };
                    if (count >= kTurnedChunk && walk.width >= 2 && walk.height >= 2 && fits(walk.sx) &&
                        fits(walk.sy) && fits(lastX) && fits(lastY)) {
                      // Lane k stands k pixels after the start of the chunk, so adding k steps to
                      // the chunk's start gives all eight positions at once.
                      const Words8 steps = {0, 1, 2, 3, 4, 5, 6, 7};
                      // Wrapping steps give the true position wherever it fits.
                      const Words8 stepX = steps * static_cast<uint32_t>(walk.dx);
                      const Words8 stepY = steps * static_cast<uint32_t>(walk.dy);
                      // Exclusive limit for the left pixel of a pair, which needs a right
                      // neighbour: at width 100 the limit is 99, so column 98 is the last one
                      // accepted and reads 98 and 99. The row limit works the same way for the
                      // upper row.
                      const uint32_t lastColumn = static_cast<uint32_t>(walk.width - 1);
                      const uint32_t lastRow = static_cast<uint32_t>(walk.height - 1);
                      // Leaves i at the first pixel not handled, where the single-pixel loop below
                      // takes over.
                      for (; i + kTurnedChunk <= count; i += kTurnedChunk) {
                        // With sx 0x18000 and dx 0x10000, lane 2 of the first chunk is 0x38000:
                        // column 3 with a fraction of one half.
                        const Words8 px = static_cast<uint32_t>(walk.sx + i * walk.dx) + stepX;
                        const Words8 py = static_cast<uint32_t>(walk.sy + i * walk.dy) + stepY;
                        // The shift must be on signed lanes: it rounds down, so a position of
                        // -0x8000 gives column -1 and is refused, instead of counting as column 0.
                        const Ints8 ix = __builtin_convertvector(px, Ints8) >> 16;
                        const Ints8 iy = __builtin_convertvector(py, Ints8) >> 16;
                        // Compared as unsigned, a negative column or row becomes a huge number, so
                        // one test covers both ends of the range. Each lane comes out as all ones
                        // or zero and serves as a mask from here on.
                        const Ints8 inside = (__builtin_convertvector(ix, Words8) < lastColumn) &
                                             (__builtin_convertvector(iy, Words8) < lastRow);
                        // Outside, the loads read the first pair and are not used.
                        const Ints8 offsets = inside ? iy * static_cast<int32_t>(walk.stride) + ix : Ints8{};
                        int32_t at[kTurnedChunk];
                        std::memcpy(at, &offsets, sizeof at);
                        uint64_t upper[kTurnedChunk], lower[kTurnedChunk];
                        for (int32_t k = 0; k < kTurnedChunk; ++k) {
                          // Offset 0 stands in for outside positions, and its loads touch the
                          // first two pixels of rows 0 and 1. That is why this path requires a
                          // width and height of at least 2.
                          const CPixel* r0 = walk.display + at[k];
                          std::memcpy(&upper[k], r0, sizeof upper[k]);
                          std::memcpy(&lower[k], r0 + walk.stride, sizeof lower[k]);
                        }
                        // The pairs' first and second pixels, upper and lower.
                        Words8 p, q, r, t;
                        // From here p and q are the upper left and right neighbours, and r and t
                        // the lower left and right ones.
                        TURNED_SPLIT(upper, p, q);
                        TURNED_SPLIT(lower, r, t);
                        // The AND of the four pixels has a top byte of 0xFF only if all four do,
                        // so a single neighbour with 0xFE there keeps the pixel out of the mix.
                        const Ints8 mixed = inside & ((p & q & r & t) >= 0xFF000000u);
                        // This mode ignores the fractions and takes the plain average of the four
                        // neighbours.
                        if (mix == kTurnedHalves) {
                          // Red and blue share a word, 16 bits apart: four times 255 is 1020,
                          // which takes ten bits, so blue's sum cannot reach red's.
                          const Words8 rb = (p & 0x00FF00FFu) + (q & 0x00FF00FFu) + (r & 0x00FF00FFu) +
                                            (t & 0x00FF00FFu);
                          const Words8 g = (p & 0x0000FF00u) + (q & 0x0000FF00u) + (r & 0x0000FF00u) +
                                           (t & 0x0000FF00u);
                          // The top byte can be set outright because a pixel only counts as mixed
                          // when all its neighbours have 0xFF there. Lanes that are not mixed are
                          // written too, and their values are not to be used.
                          const Words8 result = 0xFF000000u | ((rb >> 2) & 0x00FF00FFu) | ((g >> 2) & 0x0000FF00u);
                          std::memcpy(out + i, &result, sizeof result);
                        } else {
                          // The low 16 bits are the distance past the left column, and they stay
                          // correct beside the rounded-down column for negative positions as well.
                          const Words8 fx = px & 0xFFFFu;
                          const Words8 fy = py & 0xFFFFu;
                          // Both curves give weights of 0 to 255 but bend differently: a quarter,
                          // 0x4000, becomes 64 in the linear mode and 40 with the smoothstep,
                          // while a half becomes 128 in both.
                          const Words8 wx = mix == kTurnedLinear ? fx >> 8 : TURNED_SMOOTHSTEP(fx);
                          const Words8 wy = mix == kTurnedLinear ? fy >> 8 : TURNED_SMOOTHSTEP(fy);
                          // Mixes across both rows first, then between the two results. The spread
                          // index counts 16-bit halves, so pixels 0 to 3 start at 0 and pixels 4
                          // to 7 at 8, while the pixel index in the same call is 0 or 4.
                          TURNED_FOUR(p, q, r, t, 0, TURNED_SPREAD(wx, 0), TURNED_SPREAD(wy, 0), out + i);
                          TURNED_FOUR(p, q, r, t, 4, TURNED_SPREAD(wx, 8), TURNED_SPREAD(wy, 8), out + i);
                        }
                        int32_t flags[kTurnedChunk];
                        std::memcpy(flags, &mixed, sizeof flags);
                        int32_t all = -1;
                        // Flags are -1 or 0, so all stays nonzero only if every pixel of the chunk
                        // was mixed, and then there is nothing to list.
                        for (int32_t k = 0; k < kTurnedChunk; ++k) all &= flags[k];
                        if (all != 0) continue;
                        // Indices are appended in rising order, at most one for each pixel, so
                        // alone needs room for count entries.
                        for (int32_t k = 0; k < kTurnedChunk; ++k)
                          if (flags[k] == 0) alone[lone++] = i + k;
                      }
                    }
                    for (; i < count; ++i) {
                      // Takes the pixels after the last full chunk, or the whole row when the
                      // conditions for the vector path do not hold. A false result puts the index
                      // on the same list, after those of the chunks.
                      if (!TurnedPixel(walk, walk.sx + i * walk.dx, walk.sy + i * walk.dy, mix, out + i))
                        alone[lone++] = i;
                    }
                    *aloneCount = lone;
                  })

TINTORA_ROW_FORMS(AddColumnSums,
                  (const CPixel* row, uint32_t* red, uint32_t* green, uint32_t* blue, int32_t count),
                  (row, red, green, blue, count), {
                    for (int32_t i = 0; i < count; ++i) {
                      // The sums are added to, not set, so the caller clears them before the first
                      // row and may then add rows in any order.
                      const CPixel p = row[i];
                      // A 32-bit sum holds 16843009 rows of the full value 255 before it wraps.
                      red[i] += (p >> 16) & 0xFFu;
                      green[i] += (p >> 8) & 0xFFu;
                      // The top byte is left out of the sums.
                      blue[i] += p & 0xFFu;
                    }
                  })

TINTORA_ROW_FORMS(HalveRow, (const CPixel* upper, const CPixel* lower, CPixel* out, int32_t count),
                  (upper, lower, out, count), {
                    for (int32_t i = 0; i < count; ++i) {
                      // Each output pixel covers a block of two by two, so both rows must hold 2 *
                      // count pixels.
                      const CPixel p = upper[2 * i], q = upper[2 * i + 1], r = lower[2 * i], s = lower[2 * i + 1];
                      // Two channels are added in one word, as in TurnedRow: four full values give
                      // 0x3FC in each 16-bit field, with no carry between them.
                      const uint32_t rb = (p & 0x00FF00FFu) + (q & 0x00FF00FFu) + (r & 0x00FF00FFu) +
                                          (s & 0x00FF00FFu);
                      // Green is summed on its own because its total, up to 0x3FC00, runs into the
                      // bits where red starts.
                      const uint32_t g = (p & 0x0000FF00u) + (q & 0x0000FF00u) + (r & 0x0000FF00u) +
                                         (s & 0x0000FF00u);
                      // The average rounds down: reds of 1, 2, 2 and 2 add up to 7 and give 1. The
                      // remainder slides into the bits below red, where the mask clears it. The
                      // top bytes of the inputs have no influence, and the output is always
                      // opaque.
                      out[i] = 0xFF000000u | ((rb >> 2) & 0x00FF00FFu) | ((g >> 2) & 0x0000FF00u);
                    }
                  })

}  // namespace view_rows
