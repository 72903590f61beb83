// The translucent over rule in vector form and the pairing of top and bottom
// by mode, included by over_rows_simd.cpp once per instruction set with O
// naming that set's operations and TINTORA_KERNEL the attributes that compile
// a function for it: each function here must carry them, since a function
// compiled for the plain target may not take in the set's operations. The
// loops that choose each vector's rule are the sets' own, and AVX2 lays the
// translucent rule out its own way (over_rows_simd.cpp). No include guard, on
// purpose.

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
