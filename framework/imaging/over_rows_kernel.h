// The body of the vector over rule, included by over_rows_simd.cpp once per
// instruction set with O naming that set's operations and TINTORA_KERNEL
// (TINTORA_KERNEL_OUTLINE for a function not inlined) the attributes that
// compile a function for it: each function here must
// carry them, since a function compiled for the plain target may not take in
// the set's operations. No include guard, on purpose.

using V = typename O::V;

// The translucent rule's uniform constants, made once per row and held in
// registers (or, when they run short, on the stack) rather than made again
// inside every loop.
struct Constants {
  V not_top_alpha = O::Set(0x00FF00FFu);
  V not_bottom_alpha = O::Set(0x000000FFu);
  V times_513 = O::Set(0x02010201u);
  V low_words = O::Set(0x0000FFFFu);
  V numerator = O::Set(0x4B808080u);  // 16843008.0f, the float nearest 0x01010101
  TINTORA_KERNEL Constants() {
    O::Pin(not_top_alpha);
    O::Pin(not_bottom_alpha);
    O::Pin(times_513);
    O::Pin(low_words);
    O::Pin(numerator);
  }
};

// (t, b) of one colour channel in the pixel's two words, dotted with the
// split weights.
template <int kChannel>
TINTORA_KERNEL V Channel(V top, V bottom, V high, V low) {
  return O::DotPair(O::template Pair<kChannel>(top, bottom), high, low);
}

// The translucent rule in two steps, so that a loop may run the first over
// several vectors before the second: the long chain of the first (the
// quotient above all) then overlaps the work of the others.
struct Weights {
  V hk;    // (h, k) in each pixel's words; h's high byte is the result's alpha
  V low;   // (G0, K0)
  V high;  // (G1, K1)
};

TINTORA_KERNEL Weights WeightsOf(V top, V bottom, const Constants& k) {
  // (255 - tA, 255 - tA) and (255 - bA, bA) in each pixel's words.
  const V nt2 = O::Xor(O::Shuffle(top, TINTORA_PIXEL_PATTERN(3, -1, 3, -1)), k.not_top_alpha);
  const V bnb = O::Xor(O::Shuffle(bottom, TINTORA_PIXEL_PATTERN(3, -1, 3, -1)), k.not_bottom_alpha);
  const V pq = O::MulLo16(bnb, nt2);
  // x 66049 >> 16 is x + (x x 513 >> 16); h is 65535 less p's share.
  const V hk = O::Xor(O::Add16(pq, O::MulHi16(pq, k.times_513)), k.low_words);
  const V l = O::Reciprocal(O::And(hk, k.low_words), k.numerator);
  // (g, k), g = tA x 257 being the alpha byte twice.
  const V gk = O::AlphaTwiceAndHigh(top, hk, k.low_words);
  const V l2 = O::Shuffle(l, TINTORA_PIXEL_PATTERN(0, 1, 0, 1));
  const V low = O::MulLo16(l2, gk);
  return {hk, low, O::Add16(O::MulHi16(l2, gk), O::Top16(low))};
}

TINTORA_KERNEL V ColoursOf(V top, V bottom, const Weights& w, const Constants& k) {
  return O::Gather(Channel<0>(top, bottom, w.high, w.low), Channel<1>(top, bottom, w.high, w.low),
                   Channel<2>(top, bottom, w.high, w.low), w.hk, k.low_words);
}

TINTORA_KERNEL V Translucent(V top, V bottom, const Constants& k) {
  return ColoursOf(top, bottom, WeightsOf(top, bottom, k), k);
}

template <OverTop kTop>
TINTORA_KERNEL void TopAndBottom(V source, V destination, V& top, V& bottom) {
  top = source;
  bottom = destination;
  if constexpr (kTop == OverTop::kDestination) {
    top = destination;
    bottom = source;
  } else if constexpr (kTop == OverTop::kSourceInside) {
    top = O::Inside(source, destination);
  }
}

// One vector, each pixel by its own rule.
template <OverTop kTop>
TINTORA_KERNEL V OverOf(V source, V destination) {
  V top, bottom;
  TopAndBottom<kTop>(source, destination, top, bottom);
  return O::Select(O::OpaqueRuleLanes(top, bottom), O::Opaque(top, bottom), Translucent(top, bottom, Constants()));
}

// Out of line, so that the loops keep their registers for their own rule:
// the vectors noted for mending, each with a pixel of the opaque rule.
template <typename Mask>
__attribute__((noinline)) TINTORA_KERNEL_OUTLINE void Mend(const V* top, const V* bottom, const Mask* mask,
                                                           CPixel* const* at, int32_t count) {
  for (int32_t k = 0; k < count; ++k)
    O::Store(at[k], O::Select(mask[k], O::Opaque(top[k], bottom[k]), O::Load(at[k])));
}

// Notes a vector for mending, without a branch; mends the noted ones when
// the list may not take another group.
template <typename Mask, int32_t kMends>
TINTORA_KERNEL void Note(V top, V bottom, Mask mask, CPixel* at, V (&mend_top)[kMends], V (&mend_bottom)[kMends],
                         Mask (&mend_mask)[kMends], CPixel* (&mend_at)[kMends], int32_t& mends) {
  mend_top[mends] = top;
  mend_bottom[mends] = bottom;
  mend_mask[mends] = mask;
  mend_at[mends] = at;
  mends += O::Bits(mask) != O::kNoLane;
  if (mends > kMends - 4) {
    Mend(mend_top, mend_bottom, mend_mask, mend_at, mends);
    mends = 0;
  }
}

// Whole vectors of pixels. Onto an opaque picture every pixel of a vector
// takes the opaque rule, and a run of such vectors computes nothing else.
// Mixed pixels seldom take it: a run of other vectors computes the
// translucent rule alone, noting without a branch the few vectors with a
// pixel of the opaque rule, which are mended afterwards. So no guess about
// single vectors costs time, and each loop keeps its constants in registers.
template <OverTop kTop>
TINTORA_KERNEL void Vectors(CPixel* out, const CPixel* source, const CPixel* destination, int32_t vectors) {
  using Mask = decltype(O::OpaqueRuleLanes(V{}, V{}));
  constexpr int32_t kMends = 16;
  constexpr int32_t kGroup = 4;
  V mend_top[kMends], mend_bottom[kMends];
  Mask mend_mask[kMends];
  CPixel* mend_at[kMends];
  int32_t mends = 0;
  const Constants k;
  int32_t j = 0;
  for (; j + kGroup <= vectors; j += kGroup) {
    V top[kGroup], bottom[kGroup];
    Mask mask[kGroup];
    int32_t opaque = 0;
#pragma GCC unroll 4
    for (int32_t g = 0; g < kGroup; ++g) {
      const int32_t at = (j + g) * O::kWidth;
      TopAndBottom<kTop>(O::Load(source + at), O::Load(destination + at), top[g], bottom[g]);
      mask[g] = O::OpaqueRuleLanes(top[g], bottom[g]);
      opaque += O::Bits(mask[g]) == O::kEveryLane;
    }
    if (opaque == kGroup) {
#pragma GCC unroll 4
      for (int32_t g = 0; g < kGroup; ++g) O::Store(out + (j + g) * O::kWidth, O::Opaque(top[g], bottom[g]));
      continue;
    }
    Weights w[kGroup];
#pragma GCC unroll 4
    for (int32_t g = 0; g < kGroup; ++g) w[g] = WeightsOf(top[g], bottom[g], k);
#pragma GCC unroll 4
    for (int32_t g = 0; g < kGroup; ++g) {
      CPixel* at = out + (j + g) * O::kWidth;
      O::Store(at, ColoursOf(top[g], bottom[g], w[g], k));
      Note(top[g], bottom[g], mask[g], at, mend_top, mend_bottom, mend_mask, mend_at, mends);
    }
  }
  for (; j < vectors; ++j) {
    const int32_t at = j * O::kWidth;
    V top, bottom;
    TopAndBottom<kTop>(O::Load(source + at), O::Load(destination + at), top, bottom);
    const Mask mask = O::OpaqueRuleLanes(top, bottom);
    O::Store(out + at, Translucent(top, bottom, k));
    Note(top, bottom, mask, out + at, mend_top, mend_bottom, mend_mask, mend_at, mends);
  }
  if (mends > 0) Mend(mend_top, mend_bottom, mend_mask, mend_at, mends);
}
