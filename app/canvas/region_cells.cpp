#include "app/canvas/region_rows.h"

#include <algorithm>
#include <cstring>

#include "app/canvas/region_lanes.h"
#include "framework/imaging/gamma_tables.h"
#include "framework/imaging/row_targets.h"
#include "framework/imaging/simd_intrinsics.h"

// Compiled with the options of region_rows.cpp, whose lanes it shares.

namespace region_rows {

namespace {

constexpr int32_t kChunk = 64;


// The program's gamma tables widened to 32-bit entries, which vector loads
// gather (from arrays of static storage, whose range the compiler knows).
int32_t wideToLinear[256];
int32_t wideToChannel[4096];

void WidenGamma() {
  static const bool widened = [] {
    for (int32_t i = 0; i < 256; ++i) wideToLinear[i] = Gamma8To12[i];
    for (int32_t i = 0; i < 4096; ++i) wideToChannel[i] = Gamma12To8[i];
    return true;
  }();
  (void)widened;
}

}  // namespace

namespace {

// Each shine word of from moved toward its cell's gloss and metal by the
// cell's alpha scaled by level into shine, a word at a time (the plain form,
// and the ends of the vector forms' chunks).
void MoveShineEach(const uint32_t* colour, const uint32_t* second, const ShineWord* from, ShineWord* shine,
                   int32_t count, uint32_t level) {
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t alpha = (((colour[i] >> 8) * level) >> 24) & 0xFFu;
    const uint32_t a = colour[i] >> 24;
    const int32_t h = static_cast<int32_t>(((a * 257 + a / 2) * level) >> 16);
    const uint32_t word = from[i];
    const int32_t gloss = static_cast<int32_t>((word >> 16) & 0xFFu);
    const int32_t reflect = static_cast<int32_t>(word & 0xFFu);
    const int32_t cellGloss = static_cast<int32_t>((second[i] >> 16) & 0xFEu);
    const int32_t cellMetal = static_cast<int32_t>(second[i] >> 24);
    const int32_t g = gloss + (((cellGloss - gloss) * h) >> 8);
    const int32_t r = reflect + (((cellMetal - reflect) * h) >> 8);
    const uint32_t moved = (static_cast<uint32_t>(g & 0xFF) << 16) | static_cast<uint32_t>(r & 0xFF);
    shine[i] = ((alpha != 0u) & (h != 0)) ? moved : word;
  }
}

// Each cell's weighted height merged into heights, a cell at a time (the
// plain form, and the ends of the vector forms' rows); with fresh into
// heights of 0, whatever heights holds.
void HeightCellsEach(const CPaintCell* cells, int32_t* heights, int32_t count, uint32_t level, int32_t bump,
                     bool fresh) {
  // One loop per mode, so that each runs without a branch.
  auto each = [&](auto merge) {
    for (int32_t i = 0; i < count; ++i) {
      uint64_t cell;
      std::memcpy(&cell, &cells[i], sizeof cell);
      const uint32_t cov = (level * static_cast<uint32_t>((cell >> 24) & 0xFFu)) >> 8;
      const uint32_t value = cov * static_cast<uint32_t>((cell >> 32) & 0xFFFFu);
      heights[i] = merge(fresh ? 0 : heights[i], value, cov);
    }
  };
  if (bump == 1) {
    each([](int32_t h, uint32_t value, uint32_t cov) {
      const uint32_t w = (std::min(cov, 255u) * 4227199u) >> 22;
      const uint32_t a = static_cast<uint32_t>(h);
      const uint32_t down = a - (((a - value) * w + 127u) >> 8);
      const uint32_t up = a + (((value - a) * w + 127u) >> 8);
      return static_cast<int32_t>(h > static_cast<int32_t>(value) ? down : up);
    });
  } else if (bump == 2) {
    each([](int32_t h, uint32_t value, uint32_t) { return static_cast<int32_t>(static_cast<uint32_t>(h) + value); });
  } else {
    each([](int32_t h, uint32_t value, uint32_t cov) {
      const int32_t v = static_cast<int32_t>(value);
      return cov == 0u ? h : std::max(h, v);
    });
  }
}

// What the rules a chunk's cells need, found as its cells are split into
// their two words.
struct ChunkSurvey {
  uint32_t mixed = 0;
  uint32_t onOpaque = 0;
  // Bit i: cell i lies partly over an opaque pixel. The AVX2 rows lay only
  // the eights of cells that hold one by the rule: at a stroke's edge a
  // chunk has few, and the others' pixels are laid already.
  uint64_t cellsOnOpaque = 0;
  // The bits in which some pixel under the chunk differs from its first (the
  // vector forms leave out those under a whole vector of opaque cells, which
  // no rule reads).
  uint32_t varied = 0;
  // The colours of the partly covered cells, or-ed and and-ed: equal when
  // they are one colour (as a stroke of one paint is), whose linear values
  // are then looked up once too.
  uint32_t anyColour = 0;
  uint32_t everyColour = 0x00FFFFFFu;
};

// What the survey needs of its lanes beyond the shared set: a mask's lanes
// set to all ones, a lane's 16-bit halves each raised by one where above 170,
// and bytes added a byte at a time.
TINTORA_AVX2_INLINE __m256i Ored(Lanes8::M m, __m256i a) { return _mm256_or_si256(m.v, a); }
TINTORA_AVX512_INLINE __m512i Ored(Lanes16::M m, __m512i a) { return _mm512_mask_mov_epi32(a, m.k, _mm512_set1_epi32(-1)); }
TINTORA_AVX2_INLINE __m256i UpAbove170(__m256i a) {
  return _mm256_sub_epi16(a, _mm256_cmpgt_epi16(a, _mm256_set1_epi16(170)));
}
TINTORA_AVX512_INLINE __m512i UpAbove170(__m512i a) {
  return _mm512_mask_add_epi16(a, _mm512_cmpgt_epi16_mask(a, _mm512_set1_epi16(170)), a, _mm512_set1_epi16(1));
}
TINTORA_AVX2_INLINE __m256i AddBytes(__m256i a, __m256i b) { return _mm256_add_epi8(a, b); }
TINTORA_AVX512_INLINE __m512i AddBytes(__m512i a, __m512i b) { return _mm512_add_epi8(a, b); }

// A vector of cells' heights, each weighted by its alpha scaled by level,
// merged into heights by the bump mode (the lanes of HeightCellsEach), from
// the cells' two words as the split leaves them.
#define TINTORA_HEIGHT_LANES(Target, Lanes)                                                                       \
  Target inline void MergeHeightLanes(Lanes::I colour, Lanes::I second, Lanes::I levels, int32_t* heights,         \
                                      int32_t bump, bool full, bool fresh) {                                      \
    using L = Lanes;                                                                                              \
    using I = L::I;                                                                                               \
    /* level x alpha stays below 2^16; full is a level of 256, whose cover is the alpha itself. */              \
    const I cov = full ? L::Right<24>(colour) : L::Right<8>(L::MulLowSmall(levels, L::Right<24>(colour)));       \
    const I value = L::MulLow(cov, L::And(second, L::SetI(0xFFFF)));                                              \
    const I h = fresh ? L::SetI(0) : L::Load(heights);                                                            \
    I merged;                                                                                                     \
    if (bump == 1) {                                                                                              \
      const I w = L::Right<22>(L::MulLow(L::Min(cov, L::SetI(255)), L::SetI(4227199)));                          \
      const I round = L::SetI(127);                                                                               \
      const I down = L::Sub(h, L::Right<8>(L::Add(L::MulLow(L::Sub(h, value), w), round)));                      \
      const I up = L::Add(h, L::Right<8>(L::Add(L::MulLow(L::Sub(value, h), w), round)));                        \
      merged = L::Select(L::Greater(h, value), down, up);                                                         \
    } else if (bump == 2) {                                                                                       \
      merged = L::Add(h, value);                                                                                  \
    } else {                                                                                                      \
      merged = L::Select(L::Equal(cov, L::SetI(0)), h, L::Max(h, value));                                        \
    }                                                                                                             \
    L::Store(heights, merged);                                                                                    \
  }

TINTORA_HEIGHT_LANES(__attribute__((target("avx2"), always_inline)), Lanes8)
TINTORA_HEIGHT_LANES(__attribute__((target(TINTORA_AVX512_TARGET), always_inline)), Lanes16)

#undef TINTORA_HEIGHT_LANES

// The split and the survey over whole vectors, with kShine each shine word
// moved as MoveShineEach moves it while its cell is in registers: gloss and
// metal side by side in the two halves of each lane, of (target - shine) x h
// only bits 8 to 15 reach the byte kept, and a 16-bit product keeps them (h is
// at most 256), whose sum with the shine's byte wraps as the byte does. kFull
// is a level of 256 (a layer at full opacity, the common case), where a
// cell's alpha is its own and h is (a x 257 + a / 2) >> 8, a plus one from
// 171 on, and 0 only where the alpha is: no multiply of 32 bits is left.
// Only the colour words are stored (the second words of the vectors are
// read by nothing after), and each pixel as it comes out where no cell lies
// partly over an opaque one (the cell's colour, or the pixel under a cell of
// no alpha), which rules that mend pixels then overwrite. At full opacity a
// vector of opaque cells, as the inside of a painting's strokes is, lays its
// colours and moves its shine words all the way to its cells' at once: it
// needs no rule, and the pixels under it are left out of varied, since no
// rule reads them (relief over a painting some 4% faster). kOver is a row
// beneath of one pixel and shine word (out[0], shineUnder[0]), over which the
// heights are the row's first. Returns how many cells it took, a whole
// number of vectors.
#define TINTORA_SURVEY_FORM(Name, Target, Lanes)                                                                 \
  template <bool kShine, bool kFull, bool kOver>                                                                 \
  Target int32_t Name(const CPaintCell* cells, const CPixel* out, const ShineWord* shineUnder, ShineWord* shine, \
                      int32_t* heights, int32_t count, uint32_t level, int32_t bump, uint32_t* colour,           \
                      uint32_t* lit, ChunkSurvey* survey) {                                                      \
    using L = Lanes;                                                                                             \
    using I = L::I;                                                                                              \
    using M = L::M;                                                                                              \
    constexpr int32_t kLanes = L::kWidth;                                                                        \
    constexpr uint32_t kLaneBits = (1u << kLanes) - 1u;                                                          \
    const I levels = L::SetI(static_cast<int32_t>(level));                                                       \
    const I none = L::SetI(0);                                                                                   \
    const I full = L::SetI(255);                                                                                 \
    const I bytes = L::SetI(0x00FF00FF);                                                                         \
    const I first = L::SetI(static_cast<int32_t>(out[0]));                                                      \
    /* Over a row of one pixel and shine word, what each vector would find. */                                  \
    const uint32_t overOpaque = (out[0] >> 24) == 255u ? kLaneBits : 0u;                                         \
    const uint32_t overClear = (out[0] >> 24) == 0u ? kLaneBits : 0u;                                            \
    [[maybe_unused]] const I overWord = L::SetI(kShine && kOver ? static_cast<int32_t>(shineUnder[0]) : 0);     \
    I varied = none;                                                                                             \
    I anyColour = none;                                                                                          \
    I everyColour = L::SetI(-1);                                                                                 \
    uint32_t mixed = 0;                                                                                          \
    uint32_t onOpaque = 0;                                                                                       \
    uint64_t cellsOnOpaque = 0;                                                                                  \
    const int32_t whole = count - count % kLanes;                                                                \
    for (int32_t i = 0; i < whole; i += kLanes) {                                                                \
      I c;                                                                                                       \
      I s;                                                                                                       \
      L::Cells(cells + i, &c, &s);                                                                               \
      if (heights != nullptr) MergeHeightLanes(c, s, levels, heights + i, bump, kFull, kOver);                  \
      L::Store(colour + i, c);                                                                                   \
      const I a = L::Right<24>(c);                                                                               \
      /* The cell's metal in the low half of each lane, its gloss (less its flag bit) in the high one. */       \
      [[maybe_unused]] const I target = L::And(L::template Shuffle<0x80028003u>(s), L::SetI(0x00FE00FF));       \
      if constexpr (kFull) {                                                                                     \
        if (L::Bits(L::Equal(a, full)) == kLaneBits) {                                                           \
          L::Store(lit + i, c);                                                                                  \
          if constexpr (kShine) L::Store(shine + i, target);                                                     \
          continue;                                                                                              \
        }                                                                                                        \
      }                                                                                                          \
      I alpha = a;                                                                                               \
      if constexpr (!kFull) alpha = L::Right<24>(L::MulLow(L::Right<8>(c), levels));                             \
      const I dest = kOver ? first : L::Load(out + i);                                                           \
      const M clear = L::Equal(alpha, none);                                                                     \
      const M notPartly = L::Either(clear, L::Equal(alpha, full));                                               \
      /* Of the lanes' bits only the vector's lanes count: the high ones are cleared at the end. */             \
      const uint32_t edge = L::Bits(notPartly);                                                                  \
      const uint32_t destOpaque = kOver ? overOpaque : L::Bits(L::Equal(L::Right<24>(dest), full));              \
      const uint32_t destClear = kOver ? overClear : L::Bits(L::Equal(L::Right<24>(dest), none));                \
      mixed |= ~(edge | destOpaque | destClear);                                                                 \
      onOpaque |= destOpaque & ~edge;                                                                            \
      /* Only the AVX2 rows read them. */                                                                        \
      if constexpr (kLanes == 8) cellsOnOpaque |= static_cast<uint64_t>(destOpaque & ~edge) << i;                \
      if constexpr (!kOver) varied = L::Or(varied, L::Xor(dest, first));                                         \
      /* Byte 3 of either is cleared at the end. */                                                              \
      anyColour = L::Or(anyColour, L::Zeroed(notPartly, c));                                                     \
      if constexpr (kFull) {                                                                                     \
        L::Store(lit + i, L::Select(clear, dest, c));                                                            \
      } else {                                                                                                   \
        const I source = L::Or(L::And(c, L::SetI(0x00FFFFFF)), L::Left<24>(alpha));                             \
        L::Store(lit + i, L::Select(clear, dest, source));                                                       \
      }                                                                                                          \
      everyColour = L::And(everyColour, Ored(notPartly, c));                                                     \
      if constexpr (kShine) {                                                                                    \
        const I word = kOver ? overWord : L::Load(shineUnder + i);                                               \
        I hh;                                                                                                    \
        M keep = clear;                                                                                          \
        if constexpr (kFull) {                                                                                   \
          hh = UpAbove170(L::template Shuffle<0x80038003u>(c));                                                  \
        } else {                                                                                                 \
          const I h = L::Right<16>(L::MulLow(L::Add(L::Add(L::Left<8>(a), a), L::Right<1>(a)), levels));         \
          hh = L::Or(h, L::Left<16>(h));                                                                         \
          keep = L::Either(keep, L::Equal(h, none));                                                             \
        }                                                                                                        \
        const I now = L::And(word, bytes);                                                                       \
        const I step = L::Right16<8>(L::MulLowSmall(L::Sub16(target, now), hh));                                \
        L::Store(shine + i, L::Select(keep, word, AddBytes(now, step)));                                         \
      }                                                                                                          \
    }                                                                                                            \
    alignas(64) uint32_t lanes[3][kLanes];                                                                       \
    L::Store(lanes[0], varied);                                                                                  \
    L::Store(lanes[1], anyColour);                                                                               \
    L::Store(lanes[2], everyColour);                                                                             \
    for (int32_t k = 0; k < kLanes; ++k) {                                                                       \
      survey->varied |= lanes[0][k];                                                                             \
      survey->anyColour |= lanes[1][k] & 0x00FFFFFFu;                                                            \
      survey->everyColour &= lanes[2][k];                                                                        \
    }                                                                                                            \
    survey->mixed |= mixed & kLaneBits;                                                                          \
    survey->onOpaque |= onOpaque & kLaneBits;                                                                    \
    survey->cellsOnOpaque |= cellsOnOpaque;                                                                      \
    return whole;                                                                                                \
  }

TINTORA_SURVEY_FORM(SurveyAvx2, TINTORA_AVX2, Lanes8)
TINTORA_SURVEY_FORM(SurveyAvx512, TINTORA_AVX512, Lanes16)

#define TINTORA_SURVEY_OF(Name, Form)                                                                            \
  template <bool kOver>                                                                                          \
  int32_t Name##Picked(const CPaintCell* cells, const CPixel* out, const ShineWord* shineUnder, ShineWord* shine, \
                       int32_t* heights, int32_t count, uint32_t level, int32_t bump, uint32_t* colour,          \
                       uint32_t* lit, ChunkSurvey* survey) {                                                     \
    const ShineWord* u = shineUnder;                                                                             \
    int32_t* const h = heights;                                                                                  \
    if (level == 256) {                                                                                          \
      return shine != nullptr                                                                                    \
                 ? Form<true, true, kOver>(cells, out, u, shine, h, count, level, bump, colour, lit, survey)     \
                 : Form<false, true, kOver>(cells, out, u, shine, h, count, level, bump, colour, lit, survey);   \
    }                                                                                                            \
    return shine != nullptr                                                                                      \
               ? Form<true, false, kOver>(cells, out, u, shine, h, count, level, bump, colour, lit, survey)      \
               : Form<false, false, kOver>(cells, out, u, shine, h, count, level, bump, colour, lit, survey);    \
  }                                                                                                              \
  int32_t Name(const CPaintCell* cells, const CPixel* out, const ShineWord* shineUnder, ShineWord* shine,         \
               int32_t* heights, bool over, int32_t count, uint32_t level, int32_t bump, uint32_t* colour,       \
               uint32_t* lit, ChunkSurvey* survey) {                                                             \
    return over ? Name##Picked<true>(cells, out, shineUnder, shine, heights, count, level, bump, colour, lit,    \
                                     survey)                                                                     \
                : Name##Picked<false>(cells, out, shineUnder, shine, heights, count, level, bump, colour, lit,   \
                                      survey);                                                                   \
  }

TINTORA_SURVEY_OF(SurveyAvx2Of, SurveyAvx2)
TINTORA_SURVEY_OF(SurveyAvx512Of, SurveyAvx512)

#undef TINTORA_SURVEY_OF
#undef TINTORA_SURVEY_FORM

// The chunk's values in words, 32 pixels to a vector in the order in which a
// pack of two vectors of 16 lanes leaves them (a's four of each 128-bit block,
// then b's), which the unpacks of words put back in order.
using ChunkWords = uint16_t[3][kChunk];

// The mask of a vector's first left lanes of 16 (none below 1, all from 16).
inline __mmask16 FirstLanes(int32_t left) {
  return left >= 16  ? static_cast<__mmask16>(0xFFFFu)
         : left <= 0 ? static_cast<__mmask16>(0)
                     : static_cast<__mmask16>((1u << left) - 1u);
}

// The table's words split into their low and high bytes, for byte permutes.
struct LinearBytes {
  alignas(64) uint8_t low[256];
  alignas(64) uint8_t high[256];
};

const LinearBytes& TheLinearBytes() {
  static const LinearBytes bytes = [] {
    LinearBytes b;
    for (int32_t i = 0; i < 256; ++i) {
      b.low[i] = static_cast<uint8_t>(Gamma8To12[i] & 0xFF);
      b.high[i] = static_cast<uint8_t>(Gamma8To12[i] >> 8);
    }
    return b;
  }();
  return bytes;
}

// Where byte j of a chunk's index vector comes from, for each channel: byte
// c of a pixel of the chunk's first 32 (bytes 0 to 7 of each 128-bit block
// L, pixels 4L to 4L + 3 and 16 + 4L to 16 + 4L + 3) or of its last 32 (bytes
// 8 to 15, the same pixels of those), so that the unpacks of the looked-up
// bytes into words leave each 32 in the pack order of ChunkWords.
struct PackOrderPatterns {
  alignas(64) uint8_t channel[3][64];
};

constexpr PackOrderPatterns MakePackOrderPatterns() {
  PackOrderPatterns p{};
  for (int32_t c = 0; c < 3; ++c) {
    for (int32_t j = 0; j < 64; ++j) {
      const int32_t block = j / 16;
      const int32_t q = j % 8;
      const int32_t pixel = q < 4 ? 4 * block + q : 16 + 4 * block + (q - 4);
      p.channel[c][j] = static_cast<uint8_t>(4 * pixel + c);
    }
  }
  return p;
}

alignas(64) constexpr PackOrderPatterns kPackOrder = MakePackOrderPatterns();

// The three channels' linear values of a chunk's pixels (those from n on read
// as 0), 64 at once: the channel's bytes gathered by two permutes, then the
// table's low and high bytes of each looked up by two permutes each.
TINTORA_AVX512_INLINE void LinearOf64(const __m512i (&low)[4], const __m512i (&high)[4], const uint32_t* pixels,
                                      int32_t n, ChunkWords& linear) {
  __m512i p[4];
  for (int32_t k = 0; k < 4; ++k) {
    p[k] = _mm512_maskz_loadu_epi32(FirstLanes(n - 16 * k), pixels + 16 * k);
  }
  const __mmask64 lastHalf = 0xFF00FF00FF00FF00ull;
  for (int32_t c = 0; c < 3; ++c) {
    const __m512i pattern = _mm512_load_si512(kPackOrder.channel[c]);
    const __m512i index = _mm512_mask_blend_epi8(lastHalf, _mm512_permutex2var_epi8(p[0], pattern, p[1]),
                                                 _mm512_permutex2var_epi8(p[2], pattern, p[3]));
    const __mmask64 upper = _mm512_movepi8_mask(index);
    const __m512i lo = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(low[0], index, low[1]),
                                              _mm512_permutex2var_epi8(low[2], index, low[3]));
    const __m512i hi = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(high[0], index, high[1]),
                                              _mm512_permutex2var_epi8(high[2], index, high[3]));
    _mm512_store_si512(linear[c], _mm512_unpacklo_epi8(lo, hi));
    _mm512_store_si512(linear[c] + 32, _mm512_unpackhi_epi8(lo, hi));
  }
}

// The linear values of the three colour channels of a chunk's cells and of
// the pixels under them, looked up in registers: the table's low and high
// bytes lie in four vectors each, and byte permutes look up 64 pixels'
// channel at once (half the steps of permutes of its words, 32 at once), where
// a gather costs a load per lane. Of the colours or the pixels under them
// alone where the other is null (one paint, or plain paper, whose values the
// row has already).
TINTORA_AVX512 void LinearOfChunkAvx512(const uint32_t* colour, const uint32_t* dest, int32_t n,
                                        ChunkWords& colourLinear, ChunkWords& destLinear) {
  const LinearBytes& bytes = TheLinearBytes();
  __m512i low[4];
  __m512i high[4];
  for (int32_t k = 0; k < 4; ++k) {
    low[k] = _mm512_load_si512(bytes.low + 64 * k);
    high[k] = _mm512_load_si512(bytes.high + 64 * k);
  }
  if (colour != nullptr) LinearOf64(low, high, colour, n, colourLinear);
  if (dest != nullptr) LinearOf64(low, high, dest, n, destLinear);
}

// The channel of a linear value 0 to 4095 in byte permutes, which look up 64
// bytes at once: below 128 the table's own entries (one permute spans 128
// bytes); from 128 on the entry at the value's sixteen (its value less its
// low four bits) and the steps the channel takes inside the sixteen, at most
// two there, each kept as 16 less its place in a nibble (0 for none), so
// that the low four bits plus it reach 16 from the step on.
struct Avx512ChannelBytes {
  alignas(64) uint8_t low[128] = {};
  alignas(64) uint8_t base[256] = {};
  alignas(64) uint8_t steps[256] = {};
  // False if some value's channel is not so found, when the rows take the
  // table itself.
  bool exact = false;
};

// The bytes of a 256-byte table at the low byte of each word (bit 7 picks the
// half); a word whose high byte is 0 takes entry 0 there.
TINTORA_AVX512_INLINE __m512i BytesOf256(const __m512i (&table)[4], __m512i index) {
  const __m512i lower = _mm512_permutex2var_epi8(table[0], index, table[1]);
  const __m512i upper = _mm512_permutex2var_epi8(table[2], index, table[3]);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), lower, upper);
}

struct Avx512ChannelVectors {
  __m512i low[2];
  __m512i base[4];
  __m512i steps[4];
};

TINTORA_AVX512_INLINE Avx512ChannelVectors VectorsOf(const Avx512ChannelBytes& bytes) {
  Avx512ChannelVectors t;
  for (int32_t k = 0; k < 2; ++k) t.low[k] = _mm512_load_si512(bytes.low + 64 * k);
  for (int32_t k = 0; k < 4; ++k) {
    t.base[k] = _mm512_load_si512(bytes.base + 64 * k);
    t.steps[k] = _mm512_load_si512(bytes.steps + 64 * k);
  }
  return t;
}

// The channels of 64 linear values, given as two vectors of words, in bytes
// in the order of their pack (each 128-bit block a's eight words, then b's):
// the values' sixteens, places and (below 128) the values themselves packed
// to bytes, so that each table's look-up and the steps' counting take 64 at
// once.
TINTORA_AVX512_INLINE __m512i ChannelsOf64(const Avx512ChannelVectors& t, __m512i a, __m512i b) {
  const __m512i nibble = _mm512_set1_epi16(15);
  const __m512i sixteen = _mm512_packus_epi16(_mm512_srli_epi16(a, 4), _mm512_srli_epi16(b, 4));
  const __m512i place = _mm512_packus_epi16(_mm512_and_si512(a, nibble), _mm512_and_si512(b, nibble));
  // Past 255 the pack saturates: those bytes are taken from above.
  const __m512i value = _mm512_packus_epi16(a, b);
  const __m512i steps = BytesOf256(t.steps, sixteen);
  const __m512i lowNibbles = _mm512_set1_epi8(15);
  const __m512i firstStep = _mm512_add_epi8(place, _mm512_and_si512(steps, lowNibbles));
  const __m512i secondStep = _mm512_add_epi8(place, _mm512_and_si512(_mm512_srli_epi16(steps, 4), lowNibbles));
  const __m512i sixteens = _mm512_set1_epi8(16);
  const __m512i one = _mm512_set1_epi8(1);
  __m512i above = BytesOf256(t.base, sixteen);
  above = _mm512_mask_add_epi8(above, _mm512_test_epi8_mask(firstStep, sixteens), above, one);
  above = _mm512_mask_add_epi8(above, _mm512_test_epi8_mask(secondStep, sixteens), above, one);
  const __m512i below = _mm512_permutex2var_epi8(t.low[0], value, t.low[1]);
  return _mm512_mask_blend_epi8(_mm512_cmplt_epu8_mask(sixteen, _mm512_set1_epi8(8)), above, below);
}

TINTORA_AVX512 Avx512ChannelBytes MakeAvx512ChannelBytes() {
  Avx512ChannelBytes bytes;
  for (int32_t i = 0; i < 128; ++i) bytes.low[i] = Gamma12To8[i];
  bool fits = true;
  for (int32_t sixteen = 0; sixteen < 256; ++sixteen) {
    const int32_t start = 16 * sixteen;
    bytes.base[sixteen] = Gamma12To8[start];
    // The sixteens below 128 take the low entries; theirs stay 0.
    if (start < 128) continue;
    int32_t found = 0;
    for (int32_t place = 1; place < 16; ++place) {
      if (Gamma12To8[start + place] == Gamma12To8[start + place - 1]) continue;
      fits = fits && found < 2 && Gamma12To8[start + place] == Gamma12To8[start + place - 1] + 1;
      if (found < 2) bytes.steps[sixteen] |= static_cast<uint8_t>((16 - place) << (4 * found));
      ++found;
    }
  }
  const Avx512ChannelVectors t = VectorsOf(bytes);
  bytes.exact = fits;
  for (int32_t at = 0; at < 4096; at += 64) {
    alignas(64) uint8_t channels[64];
    const __m512i lanes = _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                                           12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i a = _mm512_add_epi16(_mm512_set1_epi16(static_cast<int16_t>(at)), lanes);
    const __m512i b = _mm512_add_epi16(_mm512_set1_epi16(static_cast<int16_t>(at + 32)), lanes);
    _mm512_store_si512(channels, ChannelsOf64(t, a, b));
    for (int32_t j = 0; j < 64; ++j) {
      const int32_t block = j / 16;
      const int32_t q = j % 16;
      const int32_t value = q < 8 ? at + 8 * block + q : at + 32 + 8 * block + (q - 8);
      bytes.exact = bytes.exact && channels[j] == Gamma12To8[value];
    }
  }
  return bytes;
}

TINTORA_AVX512 const Avx512ChannelBytes& TheAvx512ChannelBytes() {
  static const Avx512ChannelBytes bytes = MakeAvx512ChannelBytes();
  return bytes;
}

// Partly covered cells over opaque pixels, as the rows' overOpaque lays them,
// a chunk (at most 64 cells) at once: the entries in words from the chunk's
// linear values, or paint's for every cell where colourLinear is null and
// paper's under every cell where destLinear is, 32 to a vector; then their
// channels 64 at once in bytes. False (and nothing written) when the channel
// bytes are not exact. The step toward the colour, (|d| x srcA + 0x7FFF) >>
// 16, is the high word of the product plus one where its low word passes
// 32768. kFull is a level of 256, where a cell's alpha is its own.
template <bool kFull>
TINTORA_AVX512 bool OverOpaqueAvx512(const uint32_t* colour, const uint32_t* dest, int32_t n, uint32_t level,
                                     const ChunkWords* colourLinear, const int32_t* paint,
                                     const ChunkWords* destLinear, const int32_t* paper, uint32_t* lit) {
  static_assert(kChunk == 64, "a chunk is one vector of bytes");
  const Avx512ChannelBytes& bytes = TheAvx512ChannelBytes();
  if (!bytes.exact) return false;
  const Avx512ChannelVectors t = VectorsOf(bytes);
  const __m512i levels = _mm512_set1_epi32(static_cast<int32_t>(level));
  const __m512i low = _mm512_set1_epi32(0xFF);
  const __m512i rgb = _mm512_set1_epi32(0x00FFFFFF);
  const __m512i zero = _mm512_setzero_si512();
  const __m512i half = _mm512_set1_epi16(static_cast<int16_t>(0x8000));
  const __m512i one = _mm512_set1_epi16(1);
  __m512i c[4];
  __m512i d[4];
  __m512i alpha[4];
  for (int32_t h = 0; h < 4; ++h) {
    const __mmask16 inside = FirstLanes(n - 16 * h);
    c[h] = _mm512_maskz_loadu_epi32(inside, colour + 16 * h);
    d[h] = _mm512_maskz_loadu_epi32(inside, dest + 16 * h);
    alpha[h] = kFull ? _mm512_srli_epi32(c[h], 24)
                     : _mm512_and_si512(_mm512_srli_epi32(_mm512_mullo_epi32(_mm512_srli_epi32(c[h], 8), levels), 24), low);
  }
  __m512i entry[3][2];
  for (int32_t g = 0; g < 2; ++g) {
    const __m512i alphas = _mm512_packus_epi32(alpha[2 * g], alpha[2 * g + 1]);
    const __m512i srcA = _mm512_or_si512(_mm512_slli_epi16(alphas, 8), alphas);
    for (int32_t k = 0; k < 3; ++k) {
      const __m512i ls = colourLinear != nullptr ? _mm512_load_si512((*colourLinear)[k] + 32 * g)
                                                 : _mm512_set1_epi16(static_cast<int16_t>(paint[k]));
      const __m512i ld = destLinear != nullptr ? _mm512_load_si512((*destLinear)[k] + 32 * g)
                                               : _mm512_set1_epi16(static_cast<int16_t>(paper[k]));
      const __m512i diff = _mm512_sub_epi16(ls, ld);
      const __m512i magnitude = _mm512_abs_epi16(diff);
      const __m512i high = _mm512_mulhi_epu16(magnitude, srcA);
      const __m512i step =
          _mm512_mask_add_epi16(high, _mm512_cmpgt_epu16_mask(_mm512_mullo_epi16(magnitude, srcA), half), high, one);
      entry[k][g] = _mm512_mask_sub_epi16(_mm512_add_epi16(ld, step), _mm512_movepi16_mask(diff), ld, step);
    }
  }
  __m512i channel[3];
  for (int32_t k = 0; k < 3; ++k) channel[k] = ChannelsOf64(t, entry[k][0], entry[k][1]);
  // Blue and green in the low word of each pixel, red and an opaque alpha in
  // the high one: the unpacks undo the packs.
  const __m512i opaque = _mm512_set1_epi8(static_cast<char>(0xFF));
  const __m512i blueGreen[2] = {_mm512_unpacklo_epi8(channel[0], channel[1]),
                                _mm512_unpackhi_epi8(channel[0], channel[1])};
  const __m512i redAlpha[2] = {_mm512_unpacklo_epi8(channel[2], opaque), _mm512_unpackhi_epi8(channel[2], opaque)};
  const __m512i result[4] = {_mm512_unpacklo_epi16(blueGreen[0], redAlpha[0]),
                             _mm512_unpackhi_epi16(blueGreen[0], redAlpha[0]),
                             _mm512_unpacklo_epi16(blueGreen[1], redAlpha[1]),
                             _mm512_unpackhi_epi16(blueGreen[1], redAlpha[1])};
  for (int32_t h = 0; h < 4; ++h) {
    const __m512i source = _mm512_or_si512(_mm512_and_si512(c[h], rgb), _mm512_slli_epi32(alpha[h], 24));
    const __mmask16 whole = _mm512_cmpeq_epi32_mask(alpha[h], low) |
                            _mm512_cmpeq_epi32_mask(_mm512_srli_epi32(d[h], 24), zero);
    const __m512i over = _mm512_mask_blend_epi32(whole, result[h], source);
    _mm512_store_si512(lit + 16 * h, _mm512_mask_blend_epi32(_mm512_cmpeq_epi32_mask(alpha[h], zero), over, d[h]));
  }
  return true;
}

// The linear values of bytes in AVX2 lanes without gathers, which cost about
// a load per lane there: 32 bytes at once (the four channels of 8 pixels), by
// byte shuffles, each a look-up of sixteen entries. In each sixteenth of the
// byte range (its high nibble) the value at its start, and from there the
// quadratic L x (slope + L x bend) / 2048 in the low nibble L, taken by word
// multiplies; its whole part falls on the table's entry or one below it, and
// a bit of the sixteenth's steps adds the one to the start's low byte (which
// is never 255, so that it does not carry). The values come out as words, the
// four of each pixel together, in the order of the unpacks that widen them:
// pixels 0, 1, 4, 5 in the first vector, 2, 3, 6, 7 in the second.
struct Avx2LinearWords {
  // The start's low byte plus one: where the steps give no one, their
  // compare takes it back.
  alignas(16) uint8_t startLow[16] = {};
  alignas(16) uint8_t startHigh[16] = {};
  alignas(16) uint8_t slopeLow[16] = {};
  alignas(16) uint8_t slopeHigh[16] = {};
  alignas(16) uint8_t bend[16] = {};
  // The steps at L 0 to 7 and 8 to 15, a bit each.
  alignas(16) uint8_t stepsLow[16] = {};
  alignas(16) uint8_t stepsHigh[16] = {};
  // False if some sixteenth has no such quadratic, or a value is not found
  // so, when the rows take the table itself.
  bool exact = false;
};

// The tables in both 128-bit lanes, and each L's bit among the steps' bytes.
struct Avx2LinearVectors {
  __m256i startLow, startHigh, slopeLow, slopeHigh, bend, stepsLow, stepsHigh, placeLow, placeHigh;
};

TINTORA_AVX2_INLINE __m256i BothLanes(const uint8_t (&table)[16]) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table)));
}

TINTORA_AVX2_INLINE Avx2LinearVectors VectorsOf(const Avx2LinearWords& w) {
  return {BothLanes(w.startLow),
          BothLanes(w.startHigh),
          BothLanes(w.slopeLow),
          BothLanes(w.slopeHigh),
          BothLanes(w.bend),
          BothLanes(w.stepsLow),
          BothLanes(w.stepsHigh),
          _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0,
                           0, 0, 0, 0, 0),
          _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8,
                           16, 32, 64, -128)};
}

// The linear values of the four bytes of each of 8 pixels, as words.
TINTORA_AVX2_INLINE void LinearWordsOf8(const Avx2LinearVectors& t, __m256i pixels, __m256i (&words)[2]) {
  const __m256i nibble = _mm256_set1_epi8(15);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i high = _mm256_and_si256(_mm256_srli_epi16(pixels, 4), nibble);
  const __m256i low = _mm256_and_si256(pixels, nibble);
  const __m256i stepLow =
      _mm256_and_si256(_mm256_shuffle_epi8(t.stepsLow, high), _mm256_shuffle_epi8(t.placeLow, low));
  const __m256i stepHigh =
      _mm256_and_si256(_mm256_shuffle_epi8(t.stepsHigh, high), _mm256_shuffle_epi8(t.placeHigh, low));
  const __m256i step = _mm256_or_si256(stepLow, stepHigh);
  const __m256i startLow = _mm256_add_epi8(_mm256_shuffle_epi8(t.startLow, high), _mm256_cmpeq_epi8(step, zero));
  const __m256i startHigh = _mm256_shuffle_epi8(t.startHigh, high);
  const __m256i slopeLow = _mm256_shuffle_epi8(t.slopeLow, high);
  const __m256i slopeHigh = _mm256_shuffle_epi8(t.slopeHigh, high);
  const __m256i bend = _mm256_shuffle_epi8(t.bend, high);
  const __m256i start[2] = {_mm256_unpacklo_epi8(startLow, startHigh), _mm256_unpackhi_epi8(startLow, startHigh)};
  const __m256i slope[2] = {_mm256_unpacklo_epi8(slopeLow, slopeHigh), _mm256_unpackhi_epi8(slopeLow, slopeHigh)};
  const __m256i bends[2] = {_mm256_unpacklo_epi8(bend, zero), _mm256_unpackhi_epi8(bend, zero)};
  const __m256i place[2] = {_mm256_unpacklo_epi8(low, zero), _mm256_unpackhi_epi8(low, zero)};
  for (int32_t h = 0; h < 2; ++h) {
    const __m256i x = _mm256_add_epi16(slope[h], _mm256_mullo_epi16(place[h], bends[h]));
    words[h] = _mm256_add_epi16(start[h], _mm256_mulhi_epu16(_mm256_slli_epi16(place[h], 5), x));
  }
}

// For each sixteenth, the least bend (then the least slope) whose quadratic's
// whole parts lie on the table's entries or one below them; then the check of
// every byte's value as the rows find it.
TINTORA_AVX2 Avx2LinearWords MakeAvx2LinearWords() {
  Avx2LinearWords words;
  bool fits = true;
  for (int32_t sixteenth = 0; sixteenth < 16; ++sixteenth) {
    const int32_t start = Gamma8To12[16 * sixteenth];
    int32_t slope = -1;
    int32_t bend = 0;
    for (; bend < 256 && slope < 0; ++bend) {
      int32_t least = 0;
      int32_t most = 65535 - 15 * bend;
      for (int32_t l = 1; l < 16; ++l) {
        const int32_t rise = Gamma8To12[16 * sixteenth + l] - start;
        // floor(l x (slope + l x bend) / 2048) from rise - 1 to rise.
        const int32_t below = std::max(rise - 1, 0);
        least = std::max(least, (2048 * below + l - 1) / l - l * bend);
        most = std::min(most, (2048 * (rise + 1) - 1) / l - l * bend);
      }
      if (least <= most) slope = least;
    }
    --bend;
    fits = fits && slope >= 0 && (start & 0xFF) != 0xFF;
    if (!fits) break;
    words.startLow[sixteenth] = static_cast<uint8_t>((start & 0xFF) + 1);
    words.startHigh[sixteenth] = static_cast<uint8_t>(start >> 8);
    words.slopeLow[sixteenth] = static_cast<uint8_t>(slope & 0xFF);
    words.slopeHigh[sixteenth] = static_cast<uint8_t>(slope >> 8);
    words.bend[sixteenth] = static_cast<uint8_t>(bend);
    for (int32_t l = 0; l < 16; ++l) {
      const int32_t found = start + ((l * (slope + l * bend)) >> 11);
      if (Gamma8To12[16 * sixteenth + l] != found) {
        uint8_t* const steps = l < 8 ? words.stepsLow : words.stepsHigh;
        steps[sixteenth] = static_cast<uint8_t>(steps[sixteenth] | (1u << (l & 7)));
      }
    }
  }
  if (!fits) return words;
  const Avx2LinearVectors t = VectorsOf(words);
  bool exact = true;
  for (int32_t i = 0; i < 256; i += 32) {
    alignas(32) uint8_t bytes[32];
    for (int32_t j = 0; j < 32; ++j) bytes[j] = static_cast<uint8_t>(i + j);
    __m256i found[2];
    LinearWordsOf8(t, _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes)), found);
    alignas(32) uint16_t values[2][16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(values[0]), found[0]);
    _mm256_store_si256(reinterpret_cast<__m256i*>(values[1]), found[1]);
    // Word k of an unpack's vector holds byte k of the lane's low (or high)
    // eight: lane 0 bytes 0 to 7 (8 to 15), lane 1 bytes 16 to 23 (24 to 31).
    for (int32_t h = 0; h < 2; ++h) {
      for (int32_t k = 0; k < 16; ++k) {
        const int32_t byte = (k < 8 ? 0 : 16) + 8 * h + (k & 7);
        exact = exact && values[h][k] == Gamma8To12[i + byte];
      }
    }
  }
  words.exact = exact;
  return words;
}

TINTORA_AVX2 const Avx2LinearWords& TheAvx2LinearWords() {
  static const Avx2LinearWords words = MakeAvx2LinearWords();
  return words;
}

// Whether the eight cells from at hold one marked in cells (a chunk's
// ChunkSurvey::cellsOnOpaque): the AVX2 over-opaque steps pass over the
// other eights, whose pixels the survey has laid.
inline bool EightMarked(uint64_t cells, int32_t at) { return ((cells >> at) & 0xFFu) != 0; }

// The channels of a chunk's entries in the eights marked in cells, looked up
// one by one: out of line and compiled for the plain target, whose vectors
// have no gathers, so that the loads stay scalar. A gather costs more than
// its lanes' loads on AMD's cores (it is microcode there), and layers of
// translucent noise rendered about 5% faster so. Each eight's entries lie as
// LinearWordsOf8 lays its words: the four of pixel 0, 1, 4, 5, 2, 3, 6 and 7.
__attribute__((noinline)) void ChannelsOfWords(const uint16_t* entries, uint64_t cells, uint32_t* channels) {
  constexpr int32_t kPlace[8] = {0, 1, 4, 5, 2, 3, 6, 7};
  const uint8_t* table = Gamma12To8;
  for (int32_t at = 0; at < kChunk; at += 8) {
    if (!EightMarked(cells, at)) continue;
    for (int32_t j = 0; j < 8; ++j) {
      // Blue and green in one load, red in another (fewer steps than taking
      // three words apart from one). Each entry lies between two linear
      // values, so within the table.
      uint32_t blueGreen;
      uint16_t red;
      std::memcpy(&blueGreen, entries + 4 * (at + j), sizeof blueGreen);
      std::memcpy(&red, entries + 4 * (at + j) + 2, sizeof red);
      channels[at + kPlace[j]] = table[blueGreen & 0xFFFFu] | static_cast<uint32_t>(table[blueGreen >> 16]) << 8 |
                                 static_cast<uint32_t>(table[red]) << 16;
    }
  }
}

// The step of the linear values ld toward ls by srcA / 65536, rounded, in
// words: (|ls - ld| x srcA + 0x7FFF) >> 16 is the product's high word plus
// one where its low word passes 0x8000.
TINTORA_AVX2_INLINE __m256i TowardWords(__m256i ls, __m256i ld, __m256i srcA) {
  const __m256i diff = _mm256_sub_epi16(ls, ld);
  const __m256i magnitude = _mm256_abs_epi16(diff);
  const __m256i low = _mm256_mullo_epi16(magnitude, srcA);
  const __m256i past = _mm256_cmpgt_epi16(_mm256_xor_si256(low, _mm256_set1_epi16(static_cast<int16_t>(0x8000))),
                                          _mm256_setzero_si256());
  const __m256i step = _mm256_sub_epi16(_mm256_mulhi_epu16(magnitude, srcA), past);
  // The step is at most |diff|, so the entry lies between ld and ls.
  return _mm256_add_epi16(ld, _mm256_sign_epi16(step, diff));
}

// The linear values of one colour's three channels as LinearWordsOf8 lays
// every pixel's (its alpha's word 0).
TINTORA_AVX2_INLINE __m256i WordsOfOne(const int32_t* linear) {
  const auto b = static_cast<int16_t>(linear[0]), g = static_cast<int16_t>(linear[1]),
             r = static_cast<int16_t>(linear[2]);
  return _mm256_setr_epi16(b, g, r, 0, b, g, r, 0, b, g, r, 0, b, g, r, 0);
}

// Eight pixels from p, of which left lie before the row's end: a plain load
// for a whole eight (nearly all of them), a masked one that reads nothing past
// the end, whose lanes there are 0, for the last of a row.
TINTORA_AVX2_INLINE __m256i LoadEight(const uint32_t* p, int32_t left, __m256i lanes) {
  if (__builtin_expect(left >= 8, 1)) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), _mm256_cmpgt_epi32(_mm256_set1_epi32(left), lanes));
}

// Partly covered cells over opaque pixels, as the rows' overOpaque lays them,
// a chunk at a time, in the eights marked in cells: the linear values of the
// colours (paint's for every cell where onePaint) and of the pixels under
// them (paper's where onPaper) as words, the entries, then their channels,
// then the pixels. False (and nothing written) when the linear words are
// not exact. kFull is a level of 256, as for OverOpaqueAvx512.
template <bool kFull>
TINTORA_AVX2 bool OverOpaqueAvx2(const uint32_t* colour, const uint32_t* dest, int32_t n, uint64_t cells,
                                 uint32_t level, bool onePaint, const int32_t* paint, bool onPaper,
                                 const int32_t* paper, uint32_t* lit) {
  const Avx2LinearWords& words = TheAvx2LinearWords();
  if (!words.exact) return false;
  const Avx2LinearVectors t = VectorsOf(words);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i levels = _mm256_set1_epi32(static_cast<int32_t>(level));
  const __m256i low = _mm256_set1_epi32(0xFF);
  const __m256i zero = _mm256_setzero_si256();
  // Each pixel's alpha byte in the four words of its values, twice (x 257).
  const __m256i alphaWords[2] = {
      _mm256_setr_epi8(3, 3, 3, 3, 3, 3, 3, 3, 7, 7, 7, 7, 7, 7, 7, 7, 3, 3, 3, 3, 3, 3, 3, 3, 7, 7, 7, 7, 7, 7, 7, 7),
      _mm256_setr_epi8(11, 11, 11, 11, 11, 11, 11, 11, 15, 15, 15, 15, 15, 15, 15, 15, 11, 11, 11, 11, 11, 11, 11,
                       11, 15, 15, 15, 15, 15, 15, 15, 15)};
  const __m256i paintWords = WordsOfOne(paint);
  const __m256i paperWords = WordsOfOne(paper);
  alignas(32) uint16_t entries[4 * kChunk];
  alignas(32) uint32_t sources[kChunk];
  for (int32_t at = 0; at < n; at += 8) {
    if (!EightMarked(cells, at)) continue;
    // Past n nothing is read: the lanes there are 0 and not copied out.
    const __m256i c = LoadEight(colour + at, n - at, lanes);
    const __m256i source =
        kFull ? c
              : _mm256_or_si256(_mm256_and_si256(c, _mm256_set1_epi32(0x00FFFFFF)),
                                _mm256_slli_epi32(_mm256_and_si256(_mm256_srli_epi32(
                                                      _mm256_mullo_epi32(_mm256_srli_epi32(c, 8), levels), 24), low),
                                                  24));
    _mm256_store_si256(reinterpret_cast<__m256i*>(sources + at), source);
    __m256i ls[2] = {paintWords, paintWords};
    __m256i ld[2] = {paperWords, paperWords};
    if (!onePaint) LinearWordsOf8(t, c, ls);
    if (!onPaper) {
      LinearWordsOf8(t, LoadEight(dest + at, n - at, lanes), ld);
    }
    for (int32_t h = 0; h < 2; ++h) {
      _mm256_store_si256(reinterpret_cast<__m256i*>(entries + 4 * at + 16 * h),
                         TowardWords(ls[h], ld[h], _mm256_shuffle_epi8(source, alphaWords[h])));
    }
  }
  alignas(32) uint32_t channels[kChunk];
  // Every lane of the last eight has an entry in the table: past n the cells
  // read as empty, and the entry is the value under them.
  ChannelsOfWords(entries, cells, channels);
  for (int32_t at = 0; at < n; at += 8) {
    if (!EightMarked(cells, at)) continue;
    const __m256i d = LoadEight(dest + at, n - at, lanes);
    const __m256i source = _mm256_load_si256(reinterpret_cast<const __m256i*>(sources + at));
    const __m256i alpha = _mm256_srli_epi32(source, 24);
    const __m256i result = _mm256_or_si256(_mm256_load_si256(reinterpret_cast<const __m256i*>(channels + at)),
                                           _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u)));
    const __m256i whole = _mm256_or_si256(_mm256_cmpeq_epi32(alpha, low),
                                          _mm256_cmpeq_epi32(_mm256_srli_epi32(d, 24), zero));
    const __m256i over = _mm256_blendv_epi8(result, source, whole);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lit + at),
                       _mm256_blendv_epi8(over, d, _mm256_cmpeq_epi32(alpha, zero)));
  }
  return true;
}

}  // namespace

// Chunks of pixels compute the rule of partly covered pixels over partly
// covered ones, with its division, only when one of their pixels takes it.
// Over a row beneath, of one pixel and shine word, the heights (where not
// null) hold nothing yet and take the cells' own, as merged onto 0, and the
// survey takes what each vector would find there from the first pixel and
// word (relief over noise 2 to 3% faster). In place (kInPlace, under out and
// shineUnder shine) the compiler knows the rows beneath are the rows
// written. Inlined into each form, and compiled for its target there.
namespace {

template <bool kInPlace>
__attribute__((always_inline)) inline void OverCellsBody(const CPaintCell* cells, const CPixel* rowUnder,
                                                         const ShineWord* shineRowUnder, CPixel* out,
                                                         ShineWord* shine, int32_t* heights, int32_t count,
                                                         uint32_t level, int32_t bump) {
  const CPixel* const under = kInPlace ? out : rowUnder;
  const ShineWord* const shineUnder = kInPlace ? shine : shineRowUnder;
  // Beneath a first layer, over a row of one pixel, its heights are the row's first.
  constexpr bool kFresh = !kInPlace;
  WidenGamma();
  const auto& toLinear = wideToLinear;
  const auto& toChannel = wideToChannel;
  alignas(64) uint32_t colour[kChunk];
  alignas(64) uint32_t second[kChunk];
  alignas(64) uint32_t lit[kChunk];
  // The vector rows look up linear values in registers rather than by
  // gathers (every form runs only when CurrentRowTarget names it).
  const RowTarget target = CurrentRowTarget();
  const bool inRegisters = target == kRowAvx512 || target == kRowAvx2;
  alignas(64) ChunkWords colourWords;
  alignas(64) ChunkWords destWords;
  for (int32_t start = 0; start < count; start += kChunk) {
    const int32_t n = std::min(kChunk, count - start);
    // Which rules the chunk needs, and whether it lies on one colour (as the
    // first layer does on plain paper), whose linear values are looked up once.
    ChunkSurvey survey;
    const uint32_t first = under[start];
    const ShineWord* const shineFrom = shine != nullptr ? shineUnder + start : nullptr;
    int32_t done = 0;
    if (target == kRowAvx512) {
      done = SurveyAvx512Of(cells + start, under + start, shineFrom, shine != nullptr ? shine + start : nullptr,
                            heights != nullptr ? heights + start : nullptr, kFresh, n, level, bump, colour, lit,
                            &survey);
    } else if (target == kRowAvx2) {
      done = SurveyAvx2Of(cells + start, under + start, shineFrom, shine != nullptr ? shine + start : nullptr,
                          heights != nullptr ? heights + start : nullptr, kFresh, n, level, bump, colour, lit,
                          &survey);
    }
    for (int32_t i = done; i < n; ++i) {
      uint64_t cell;
      std::memcpy(&cell, &cells[start + i], sizeof cell);
      colour[i] = static_cast<uint32_t>(cell);
      second[i] = static_cast<uint32_t>(cell >> 32);
      const uint32_t alpha = (((colour[i] >> 8) * level) >> 24) & 0xFFu;
      const uint32_t dest = under[start + i];
      const uint32_t destA = dest >> 24;
      const uint32_t partly = (alpha != 0u) & (alpha != 255u);
      survey.mixed |= partly & (destA != 0u) & (destA != 255u);
      survey.onOpaque |= partly & (destA == 255u);
      survey.varied |= dest ^ first;
      survey.anyColour |= partly != 0u ? colour[i] & 0x00FFFFFFu : 0u;
      survey.everyColour &= partly != 0u ? colour[i] : 0x00FFFFFFu;
    }
    // The vector rows' survey laid no pixel of the cells after done, which
    // the rule then lays whatever lies under them.
    if (target == kRowAvx2 && done < n) survey.cellsOnOpaque |= ((uint64_t{1} << (n - done)) - 1u) << done;
    if (shine != nullptr) {
      MoveShineEach(colour + done, second + done, shineFrom + done, shine + start + done, n - done, level);
    }
    if (heights != nullptr) {
      HeightCellsEach(cells + start + done, heights + start + done, n - done, level, bump, kFresh);
    }
    const uint32_t mixed = survey.mixed;
    const uint32_t onOpaque = survey.onOpaque;
    const uint32_t varied = survey.varied;
    const uint32_t anyColour = survey.anyColour;
    const uint32_t everyColour = survey.everyColour;
    // Partly covered over opaque: the move in linear light of OverLinear.
    auto overOpaque = [&](auto linearOfSource, auto linearOfDest) __attribute__((always_inline)) {
      for (int32_t i = 0; i < n; ++i) {
        const uint32_t dest = under[start + i];
        const uint32_t alpha = (((colour[i] >> 8) * level) >> 24) & 0xFFu;
        const uint32_t source = (colour[i] & 0x00FFFFFFu) | (alpha << 24);
        const uint32_t srcA = alpha * 257u;
        uint32_t result = 0xFF000000u;
        for (int32_t channel = 0; channel < 3; ++channel) {
          const int32_t shift = 8 * channel;
          const int32_t ls = linearOfSource(source, i, channel);
          const int32_t ld = linearOfDest(dest, i, channel);
          const int32_t d = ls - ld;
          const int32_t sign = d >> 31;
          const uint32_t magnitude = static_cast<uint32_t>((d ^ sign) - sign);
          const int32_t step = static_cast<int32_t>((magnitude * srcA + 0x7FFFu) >> 16);
          result |= static_cast<uint32_t>(toChannel[ld + ((step ^ sign) - sign)]) << shift;
        }
        const uint32_t destA = dest >> 24;
        const uint32_t over = ((alpha == 255u) | (destA == 0u)) ? source : result;
        lit[i] = alpha == 0u ? dest : over;
      }
    };
    if (onOpaque == 0) {
      // The vector forms' survey laid those before done.
      for (int32_t i = done; i < n; ++i) {
        // Read whatever the alpha: a read only where it is 0 is a gather.
        const uint32_t dest = under[start + i];
        const uint32_t alpha = (((colour[i] >> 8) * level) >> 24) & 0xFFu;
        lit[i] = alpha == 0u ? dest : (colour[i] & 0x00FFFFFFu) | (alpha << 24);
      }
    } else {
      auto looked = [&](uint32_t pixel, int32_t, int32_t channel) __attribute__((always_inline)) {
        return toLinear[static_cast<int32_t>((pixel >> (8 * channel)) & 0xFFu)];
      };
      const int32_t paper[3] = {toLinear[first & 0xFFu], toLinear[(first >> 8) & 0xFFu], toLinear[(first >> 16) & 0xFFu]};
      auto onPaper = [&](uint32_t, int32_t, int32_t channel) __attribute__((always_inline)) { return paper[channel]; };
      const int32_t paint[3] = {toLinear[anyColour & 0xFFu], toLinear[(anyColour >> 8) & 0xFFu],
                                toLinear[(anyColour >> 16) & 0xFFu]};
      auto onePaint = [&](uint32_t, int32_t, int32_t channel) __attribute__((always_inline)) { return paint[channel]; };
      const bool onePaintHere = anyColour == everyColour;
      const bool onPaperHere = varied == 0;
      bool laid = false;
      if (target == kRowAvx512) {
        // The channels of the mix are looked up in registers too.
        LinearOfChunkAvx512(onePaintHere ? nullptr : colour, onPaperHere ? nullptr : under + start, n, colourWords,
                            destWords);
        const ChunkWords* colours = onePaintHere ? nullptr : &colourWords;
        const ChunkWords* linearUnder = onPaperHere ? nullptr : &destWords;
        const auto over = level == 256 ? &OverOpaqueAvx512<true> : &OverOpaqueAvx512<false>;
        laid = over(colour, under + start, n, level, colours, paint, linearUnder, paper, lit);
      } else if (inRegisters) {
        const auto over = level == 256 ? &OverOpaqueAvx2<true> : &OverOpaqueAvx2<false>;
        laid = over(colour, under + start, n, survey.cellsOnOpaque, level, onePaintHere, paint, onPaperHere, paper,
                    lit);
      }
      if (!laid) {
        if (onePaintHere && onPaperHere) {
          overOpaque(onePaint, onPaper);
        } else if (onePaintHere) {
          overOpaque(onePaint, looked);
        } else if (onPaperHere) {
          overOpaque(looked, onPaper);
        } else {
          overOpaque(looked, looked);
        }
      }
    }
    if (mixed != 0) {
      // Partly covered over partly covered: the division of OverLinear, in
      // three loops. The table look-ups are read one by one (the empty asm
      // keeps those loops scalar): vectorised they were gathers, which cost
      // more than their lanes' loads. The divisions between them, in
      // doubles, are vectorised. Four layers of translucent noise over a
      // half-opaque paper rendered in 0.62 of the time with AVX-512, 0.46
      // with AVX2 and 0.95 in the plain form.
      alignas(64) uint32_t linear[2][3][kChunk];
      for (int32_t i = 0; i < n; ++i) {
        uint32_t c = colour[i];
        __asm__("" : "+r"(c));
        const uint32_t dest = under[start + i];
        for (int32_t k = 0; k < 3; ++k) {
          linear[0][k][i] = static_cast<uint32_t>(toLinear[static_cast<int32_t>((c >> (8 * k)) & 0xFFu)]);
          linear[1][k][i] = static_cast<uint32_t>(toLinear[static_cast<int32_t>((dest >> (8 * k)) & 0xFFu)]);
        }
      }
      // The entries of the channel table, and the result's alpha where the
      // pixel takes this rule (1, which no alpha word is, where it does not).
      alignas(64) uint32_t entry[3][kChunk];
      alignas(64) uint32_t outAlpha[kChunk];
      for (int32_t i = 0; i < n; ++i) {
        const uint32_t dest = under[start + i];
        const uint32_t alpha = (((colour[i] >> 8) * level) >> 24) & 0xFFu;
        const uint32_t srcA = alpha * 257u;
        const uint32_t destA = (dest >> 24) * 257u;
        const uint32_t outA = 0xFFFFu - (((0xFFFFu - destA) * (0xFFFFu - srcA)) >> 16);
        const uint32_t destWeight = ((0x10000u - srcA) * destA) >> 16;
        const uint32_t divisor = outA | (outA == 0u);
        for (int32_t k = 0; k < 3; ++k) {
          entry[k][i] = std::min(DivideMix(linear[0][k][i] * srcA + linear[1][k][i] * destWeight, divisor), 4095u);
        }
        const bool take = (alpha != 0u) & (alpha != 255u) & (destA != 0u) & (destA != 0xFFFFu);
        outAlpha[i] = take ? (outA >> 8) << 24 : 1u;
      }
      for (int32_t i = 0; i < n; ++i) {
        uint32_t a = outAlpha[i];
        __asm__("" : "+r"(a));
        const uint32_t result = a | static_cast<uint32_t>(toChannel[entry[0][i]]) |
                                static_cast<uint32_t>(toChannel[entry[1][i]]) << 8 |
                                static_cast<uint32_t>(toChannel[entry[2][i]]) << 16;
        lit[i] = a != 1u ? result : lit[i];
      }
    }
    // A whole chunk by a copy of fixed size: a call for a size that varies
    // costs more than the copy.
    if (n == kChunk) {
      std::memcpy(out + start, lit, sizeof lit);
    } else {
      for (int32_t i = 0; i < n; ++i) out[start + i] = lit[i];
    }
  }
}

}  // namespace

TINTORA_ROW_FORMS(OverCellsRow,
                  (const CPaintCell* cells, CPixel* out, ShineWord* shine, int32_t* heights, int32_t count,
                   uint32_t level, int32_t bump),
                  (cells, out, shine, heights, count, level, bump),
                  { OverCellsBody<true>(cells, out, shine, out, shine, heights, count, level, bump); })

TINTORA_ROW_FORMS(OverCellsRow,
                  (const CPaintCell* cells, const CPixel* under, const ShineWord* shineUnder, CPixel* out,
                   ShineWord* shine, int32_t* heights, int32_t count, uint32_t level, int32_t bump),
                  (cells, under, shineUnder, out, shine, heights, count, level, bump),
                  { OverCellsBody<false>(cells, under, shineUnder, out, shine, heights, count, level, bump); })

namespace {

// HeightCellsEach over whole vectors of cells, each cell's two words split
// into lanes (the compiler's own vectors of its loop shuffle them twice as
// much); returns how many cells it merged, a whole number of vectors.
#define TINTORA_HEIGHT_FORM(Name, Target, Lanes)                                                                 \
  Target int32_t Name(const CPaintCell* cells, int32_t* heights, int32_t count, uint32_t level, int32_t bump) {  \
    using L = Lanes;                                                                                             \
    using I = L::I;                                                                                              \
    constexpr int32_t kLanes = L::kWidth;                                                                        \
    const I levels = L::SetI(static_cast<int32_t>(level));                                                       \
    const int32_t whole = count - count % kLanes;                                                                \
    for (int32_t i = 0; i < whole; i += kLanes) {                                                                \
      I colour;                                                                                                  \
      I second;                                                                                                  \
      L::Cells(cells + i, &colour, &second);                                                                     \
      MergeHeightLanes(colour, second, levels, heights + i, bump, false, false);                                 \
    }                                                                                                            \
    return whole;                                                                                                \
  }

TINTORA_HEIGHT_FORM(HeightCellsAvx2, TINTORA_AVX2, Lanes8)
TINTORA_HEIGHT_FORM(HeightCellsAvx512, TINTORA_AVX512, Lanes16)

#undef TINTORA_HEIGHT_FORM

}  // namespace

void OverCellsRow(const CPaintCell* cells, CPixel* out, ShineWord* shine, int32_t count, uint32_t level) {
  OverCellsRow(cells, out, shine, nullptr, count, level, 0);
}

void HeightCellsRow(const CPaintCell* cells, int32_t* heights, int32_t count, uint32_t level, int32_t bump) {
  int32_t done = 0;
  switch (CurrentRowTarget()) {
    case kRowAvx512: done = HeightCellsAvx512(cells, heights, count, level, bump); break;
    case kRowAvx2: done = HeightCellsAvx2(cells, heights, count, level, bump); break;
    default: break;
  }
  HeightCellsEach(cells + done, heights + done, count - done, level, bump, false);
}

}  // namespace region_rows
