#include "app/canvas/canvas_view_rows.h"

#include <cstring>

#include "framework/imaging/row_targets.h"

namespace {

// Four pixels as bytes, and the same widened to 16-bit lanes, in which every
// product of the arithmetic fits: a difference of at most 255 times a weight
// of at most 255, plus the rounding term, stays below 65536.
typedef uint8_t Bytes4 __attribute__((vector_size(16)));
typedef uint16_t Lanes4 __attribute__((vector_size(32)));

constexpr int32_t kChunk = 4;

// The loops pass vectors only through these statement macros, never as
// arguments, so that the plain form keeps the plain calling convention.
#define VIEW_LOAD(pointer)                             \
  ({                                                   \
    Bytes4 bytes_;                                     \
    std::memcpy(&bytes_, (pointer), sizeof bytes_);    \
    __builtin_convertvector(bytes_, Lanes4);           \
  })
#define VIEW_STORE(pointer, lanes)                            \
  do {                                                        \
    const Bytes4 bytes_ = __builtin_convertvector((lanes), Bytes4); \
    std::memcpy((pointer), &bytes_, sizeof bytes_);           \
  } while (0)
#define VIEW_WEIGHTS(pointer)                         \
  ({                                                  \
    Lanes4 weights_;                                  \
    std::memcpy(&weights_, (pointer), sizeof weights_); \
    weights_;                                         \
  })
// MoveToward lane by lane.
#define VIEW_MOVE(a, b, w)                            \
  ({                                                  \
    const Lanes4 a_ = (a);                            \
    const Lanes4 b_ = (b);                            \
    const auto down_ = a_ > b_;                       \
    const Lanes4 d_ = down_ ? a_ - b_ : b_ - a_;      \
    const Lanes4 t_ = (d_ * (w) + 127) >> 8;          \
    down_ ? a_ - t_ : a_ + t_;                        \
  })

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

}  // namespace

namespace view_rows {

TINTORA_ROW_FORMS(MoveRowToward, (const CPixel* a, const CPixel* b, const Weights4* w, CPixel* out, int32_t count),
                  (a, b, w, out, count), {
                    auto chunk = [&](int32_t i) __attribute__((always_inline)) {
                      const Lanes4 m = VIEW_MOVE(VIEW_LOAD(a + i), VIEW_LOAD(b + i), VIEW_WEIGHTS(w + i));
                      VIEW_STORE(out + i, m);
                    };
                    auto tail = [&](int32_t i, int32_t left) __attribute__((always_inline)) {
                      CPixel pa[kChunk] = {}, pb[kChunk] = {}, po[kChunk];
                      Weights4 pw[kChunk] = {};
                      std::memcpy(pa, a + i, sizeof(CPixel) * left);
                      std::memcpy(pb, b + i, sizeof(CPixel) * left);
                      std::memcpy(pw, w + i, sizeof(Weights4) * left);
                      const Lanes4 m = VIEW_MOVE(VIEW_LOAD(pa), VIEW_LOAD(pb), VIEW_WEIGHTS(pw));
                      VIEW_STORE(po, m);
                      std::memcpy(out + i, po, sizeof(CPixel) * left);
                    };
                    VIEW_ROWS(count, tail, chunk);
                  })

TINTORA_ROW_FORMS(MixColumnPairsRow,
                  (const CPixel* source, const int32_t* columns, const Weights4* w, CPixel* out, int32_t count),
                  (source, columns, w, out, count), {
                    // Each pair is two neighbouring pixels: one 8-byte load.
                    auto pairs = [&](int32_t i, int32_t left, CPixel* pa, CPixel* pb) __attribute__((always_inline)) {
                      for (int32_t k = 0; k < left; ++k) {
                        uint64_t pair;
                        std::memcpy(&pair, source + columns[i + k], sizeof pair);
                        pa[k] = static_cast<CPixel>(pair);
                        pb[k] = static_cast<CPixel>(pair >> 32);
                      }
                    };
                    auto chunk = [&](int32_t i) __attribute__((always_inline)) {
                      CPixel pa[kChunk], pb[kChunk];
                      pairs(i, kChunk, pa, pb);
                      const Lanes4 m = VIEW_MOVE(VIEW_LOAD(pa), VIEW_LOAD(pb), VIEW_WEIGHTS(w + i));
                      VIEW_STORE(out + i, m);
                    };
                    auto tail = [&](int32_t i, int32_t left) __attribute__((always_inline)) {
                      CPixel pa[kChunk] = {}, pb[kChunk] = {}, po[kChunk];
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
                      const Lanes4 m = VIEW_MOVE(VIEW_LOAD(a + i), VIEW_LOAD(b + i), weight);
                      VIEW_STORE(out + i, m);
                    };
                    auto tail = [&](int32_t i, int32_t left) __attribute__((always_inline)) {
                      CPixel pa[kChunk] = {}, pb[kChunk] = {}, po[kChunk];
                      std::memcpy(pa, a + i, sizeof(CPixel) * left);
                      std::memcpy(pb, b + i, sizeof(CPixel) * left);
                      const Lanes4 m = VIEW_MOVE(VIEW_LOAD(pa), VIEW_LOAD(pb), weight);
                      VIEW_STORE(po, m);
                      std::memcpy(out + i, po, sizeof(CPixel) * left);
                    };
                    VIEW_ROWS(count, tail, chunk);
                  })

TINTORA_ROW_FORMS(BilinearRow,
                  (const CPixel* a, const CPixel* b, const CPixel* c, const CPixel* d, const Weights4* wx,
                   const Weights4* wy, CPixel* out, int32_t count),
                  (a, b, c, d, wx, wy, out, count), {
                    auto mix = [&](const CPixel* pa, const CPixel* pb, const CPixel* pc, const CPixel* pd,
                                   const Weights4* px, const Weights4* py, CPixel* po) __attribute__((always_inline)) {
                      const Lanes4 x = VIEW_WEIGHTS(px);
                      const Lanes4 top = VIEW_MOVE(VIEW_LOAD(pa), VIEW_LOAD(pb), x);
                      const Lanes4 bottom = VIEW_MOVE(VIEW_LOAD(pc), VIEW_LOAD(pd), x);
                      const Lanes4 m = VIEW_MOVE(top, bottom, VIEW_WEIGHTS(py));
                      VIEW_STORE(po, m);
                    };
                    auto chunk = [&](int32_t i) __attribute__((always_inline)) {
                      mix(a + i, b + i, c + i, d + i, wx + i, wy + i, out + i);
                    };
                    auto tail = [&](int32_t i, int32_t left) __attribute__((always_inline)) {
                      CPixel pa[kChunk] = {}, pb[kChunk] = {}, pc[kChunk] = {}, pd[kChunk] = {}, po[kChunk];
                      Weights4 px[kChunk] = {}, py[kChunk] = {};
                      std::memcpy(pa, a + i, sizeof(CPixel) * left);
                      std::memcpy(pb, b + i, sizeof(CPixel) * left);
                      std::memcpy(pc, c + i, sizeof(CPixel) * left);
                      std::memcpy(pd, d + i, sizeof(CPixel) * left);
                      std::memcpy(px, wx + i, sizeof(Weights4) * left);
                      std::memcpy(py, wy + i, sizeof(Weights4) * left);
                      mix(pa, pb, pc, pd, px, py, po);
                      std::memcpy(out + i, po, sizeof(CPixel) * left);
                    };
                    VIEW_ROWS(count, tail, chunk);
                  })

TINTORA_ROW_FORMS(MeanOfFourRow,
                  (const CPixel* a, const CPixel* b, const CPixel* c, const CPixel* d, CPixel* out, int32_t count),
                  (a, b, c, d, out, count), {
                    for (int32_t i = 0; i < count; ++i) {
                      const CPixel p = a[i], q = b[i], r = c[i], s = d[i];
                      // Red and blue side by side in one word, green apart:
                      // four sums of at most 1020 fit in their ten bits.
                      const uint32_t rb = (p & 0x00FF00FFu) + (q & 0x00FF00FFu) + (r & 0x00FF00FFu) +
                                          (s & 0x00FF00FFu);
                      const uint32_t g = (p & 0x0000FF00u) + (q & 0x0000FF00u) + (r & 0x0000FF00u) +
                                         (s & 0x0000FF00u);
                      out[i] = 0xFF000000u | ((rb >> 2) & 0x00FF00FFu) | ((g >> 2) & 0x0000FF00u);
                    }
                  })

TINTORA_ROW_FORMS(HalveRow, (const CPixel* upper, const CPixel* lower, CPixel* out, int32_t count),
                  (upper, lower, out, count), {
                    for (int32_t i = 0; i < count; ++i) {
                      const CPixel p = upper[2 * i], q = upper[2 * i + 1], r = lower[2 * i], s = lower[2 * i + 1];
                      const uint32_t rb = (p & 0x00FF00FFu) + (q & 0x00FF00FFu) + (r & 0x00FF00FFu) +
                                          (s & 0x00FF00FFu);
                      const uint32_t g = (p & 0x0000FF00u) + (q & 0x0000FF00u) + (r & 0x0000FF00u) +
                                         (s & 0x0000FF00u);
                      out[i] = 0xFF000000u | ((rb >> 2) & 0x00FF00FFu) | ((g >> 2) & 0x0000FF00u);
                    }
                  })

}  // namespace view_rows
