#include "framework/imaging/composite_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "framework/imaging/blend_modes.h"
#include "framework/imaging/composite_kernels.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/row_targets_test_support.h"

namespace {

uint32_t NextRandom(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed ^ (seed >> 15);
}

CPixel Opaque(CPixel dst, CPixel src) {
  BlendPixelOpaque(&dst, src);
  return dst;
}
CPixel Over(CPixel dst, CPixel src) {
  BlendPixelOver(&dst, src);
  return dst;
}

TEST(CompositePixels, OpaqueAndOverRules) {
  struct Case {
    CPixel dst, src, opaque, over;
    const char* why;
  };
  const Case cases[] = {
      {0x80123456, 0x00FFFFFF, 0x80123456, 0x80123456, "source alpha 0 changes nothing"},
      {0x80123456, 0xFFABCDEF, 0xFFABCDEF, 0xFFABCDEF, "source alpha 255 copies the source"},
      {0x00102030, 0x80F0E0D0, 0x00818181, 0x80F0E0D0,
       "onto alpha 0: opaque keeps the pixel transparent, over takes the source alpha"},
      {0xFF102030, 0x80102030, 0xFF102030, 0xFF102030, "same colour: nothing"},
      {0x40102030, 0x80102030, 0x40102030, 0xA0102030, "same colour under over: only the alpha grows"},
      {0xFF000000, 0xFEFFFFFF, 0xFFFEFEFE, 0xFFFEFEFE, "alpha 254 weighs 255 of 256: (255 x 255 + 127) >> 8 is 254"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Opaque(c.dst, c.src), c.opaque);
    EXPECT_EQ(Over(c.dst, c.src), c.over);
  }
  // The alpha forms ignore the colour's alpha byte and take the given one.
  CPixel p = 0x00000000;
  BlendPixelOpaqueAlpha(&p, 255, 0x00112233);
  EXPECT_EQ(p, 0xFF112233u);
  p = 0x00000000;
  BlendPixelOverAlpha(&p, 255, 0x00112233);
  EXPECT_EQ(p, 0xFF112233u) << "full coverage is opaque, whatever the colour's top byte";
  p = 0x00000000;
  BlendPixelOverAlpha(&p, 0x40, 0xFF112233);
  EXPECT_EQ(p, 0x40112233u);
}

TEST(CompositePixels, OverIsTheNormalBlendMode) {
  const PixelBlendFunction normal = GetPixelBlendFunction(kBlendNormal);
  uint32_t seed = 7;
  for (uint32_t sa = 0; sa < 256; ++sa) {
    for (uint32_t da = 0; da < 256; ++da) {
      const CPixel src = (NextRandom(seed) & 0xFFFFFFu) | (sa << 24);
      const CPixel dst = (NextRandom(seed) & 0xFFFFFFu) | (da << 24);
      CPixel expected;
      normal(&expected, src, dst);
      ASSERT_EQ(Over(dst, src), expected) << std::hex << src << " over " << dst;
    }
  }
}

// The over rule's one division: the truncated single-precision quotient the
// loops take (the vector forms divide the same way, correctly rounded in
// every lane) is the integer quotient for every h.
TEST(CompositePixels, TheOverRulesQuotientIsExactForEveryDivisor) {
  for (uint32_t h = 2; h <= 65535; ++h) ASSERT_EQ(composite_kernels::Reciprocal(h), 0x01010101u / h) << h;
}

// The opaque rule's rounded move, which the vector forms take as a rounding
// word multiply: every alpha with every pair of top and bottom channel
// values over an opaque bottom (each pixel carries three of the pairs), in
// each vector form.
TEST(CompositePixels, TheOpaqueRuleIsExactForEveryAlphaAndChannelPair) {
  constexpr int32_t kCount = 65536 / 3 + 1;
  std::vector<CPixel> top(kCount, 0), bottom(kCount, 0xFF000000u);
  for (int32_t j = 0; j < kCount; ++j) {
    for (int32_t c = 0; c < 3; ++c) {
      const uint32_t pair = std::min(3 * j + c, 65535);
      top[j] |= (pair & 0xFFu) << (8 * c);
      bottom[j] |= (pair >> 8) << (8 * c);
    }
  }
  std::vector<CPixel> expected(kCount);
  for (uint32_t a = 0; a < 256; ++a) {
    SCOPED_TRACE(a);
    for (int32_t j = 0; j < kCount; ++j) {
      top[j] = (top[j] & 0xFFFFFFu) | (a << 24);
      expected[j] = Over(bottom[j], top[j]);
    }
    for (RowTarget target : {kRowAvx2, kRowAvx512}) {
      if (!SetRowTarget(target)) continue;
      std::vector<CPixel> got = bottom;
      BlendRowOver(got.data(), top.data(), kCount);
      ASSERT_EQ(got, expected) << "row form " << target;
    }
  }
  SetRowTarget(BestRowTarget());
}

// The vector forms compute the translucent rule without its special cases;
// for every pair that does not take the opaque rule the bare formula must
// give what the cases give: the top for an opaque top or a transparent
// bottom, the bottom's colour for equal colours (255 is the colour value
// nearest to failing, as the channel grows with it).
TEST(CompositePixels, TheTranslucentFormulaCoversItsCases) {
  for (uint32_t ta = 1; ta < 256; ++ta) {
    for (uint32_t ba = 0; ba < 255; ++ba) {
      for (CPixel colour : {0x000000u, 0x010203u, 0x7F8081u, 0xFFFFFFu}) {
        const CPixel top = colour | (ta << 24), bottom = colour | (ba << 24);
        CPixel expected = bottom;
        BlendPixelOver(&expected, top);
        ASSERT_EQ(composite_kernels::OverTranslucent(top, bottom), expected) << std::hex << top << " " << bottom;
      }
      if (ta != 255 && ba != 0) continue;
      for (uint32_t c = 0; c < 256; ++c) {
        const CPixel top = (ta << 24) | (c << 16) | ((255 - c) << 8) | (c ^ 0x5A);
        const CPixel bottom = (ba << 24) | ((c * 7) & 0xFFFFFFu);
        ASSERT_EQ(composite_kernels::OverTranslucent(top, bottom), top) << std::hex << top << " " << bottom;
      }
    }
  }
}

// Every alpha pair with random colours, equal colours mixed in, then random
// runs of odd lengths: the loops must give the pixel functions' words exactly.
std::vector<CPixel> MixedPixels(uint32_t seed, size_t count, bool alpha_pairs_first) {
  std::vector<CPixel> pixels(count);
  for (size_t i = 0; i < count; ++i) pixels[i] = NextRandom(seed);
  if (alpha_pairs_first) {
    for (size_t i = 0; i < 65536 && i < count; ++i) pixels[i] = (pixels[i] & 0xFFFFFFu) | ((i & 0xFF) << 24);
  } else {
    for (size_t i = 0; i < 65536 && i < count; ++i) pixels[i] = (pixels[i] & 0xFFFFFFu) | ((i >> 8) << 24);
  }
  return pixels;
}

TEST(CompositePixels, RowAndSpanFormsMatchThePixelForms) {
  constexpr size_t kCount = 65536 + 4099;
  std::vector<CPixel> src = MixedPixels(11, kCount, true);
  const std::vector<CPixel> dst = MixedPixels(29, kCount, false);
  for (size_t i = 0; i < kCount; i += 7) src[i] = (src[i] & 0xFF000000u) | (dst[i] & 0xFFFFFFu);
  std::vector<uint8_t> alpha(kCount);
  for (size_t i = 0; i < kCount; ++i) alpha[i] = static_cast<uint8_t>(src[i] >> 24);

  struct Form {
    const char* name;
    void (*pixel)(CPixel*, CPixel);
    void (*row)(CPixel*, const CPixel*, int32_t);
    void (*pixel_alpha)(CPixel*, uint32_t, CPixel);
    void (*row_alpha)(CPixel*, const uint8_t*, CPixel, int32_t);
    void (*span)(CPixel*, CPixel, int32_t);
  };
  const Form forms[] = {
      {"opaque", BlendPixelOpaque, BlendRowOpaque, BlendPixelOpaqueAlpha, BlendRowOpaqueAlpha, BlendSpanOpaque},
      {"over", BlendPixelOver, BlendRowOver, BlendPixelOverAlpha, BlendRowOverAlpha, BlendSpanOver},
  };
  ForEachRowTarget([&] {
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    std::vector<CPixel> expected = dst, got = dst;
    for (size_t i = 0; i < kCount; ++i) form.pixel(&expected[i], src[i]);
    form.row(got.data(), src.data(), static_cast<int32_t>(kCount));
    ASSERT_EQ(got, expected);

    const CPixel colour = 0x5A3C7E91;
    expected = dst;
    got = dst;
    for (size_t i = 0; i < kCount; ++i) form.pixel_alpha(&expected[i], alpha[i], colour);
    // Odd split points so that every loop also runs its tail.
    form.row_alpha(got.data(), alpha.data(), colour, 13);
    form.row_alpha(got.data() + 13, alpha.data() + 13, colour, static_cast<int32_t>(kCount - 13));
    ASSERT_EQ(got, expected);

    for (uint32_t a : {0u, 1u, 127u, 128u, 254u, 255u}) {
      const CPixel source = (0x00C08040u) | (a << 24);
      expected = dst;
      got = dst;
      for (size_t i = 0; i < kCount; ++i) form.pixel(&expected[i], source);
      form.span(got.data(), source, static_cast<int32_t>(kCount));
      ASSERT_EQ(got, expected) << "span alpha " << a;
    }
  }
  });
}

// An alpha of one of four kinds: transparent, opaque, translucent, and
// translucent with one pixel in eight transparent or opaque.
uint32_t AlphaOfKind(uint32_t kind, uint32_t& seed) {
  const uint32_t r = NextRandom(seed);
  if (kind == 3 && r % 8 == 0) kind = (r >> 3) & 1;
  return kind == 0 ? 0 : kind == 1 ? 255 : 1 + (r >> 4) % 254;
}

// BlendImages runs its four row-loop modes over images shaped like the
// exhaustive sets above; the result must be the mode's pixel function's. Rows
// further down mix in runs that the vector forms treat on their own: an
// opaque destination, a transparent source, and a destination with one opaque
// pixel in every sixteen, so that every vector needs mending; then runs of 1
// to 80 pixels of every pairing of the alpha kinds in the source and the
// destination, as a painting holds them, so that each rule a vector may take
// and each change between them falls at every offset. Widths of no multiple
// of any vector width, one short row and one long, and a short row whose
// vectors, whole and in the sub-rectangle, come out odd in number, so that a
// loop over pairs of them also ends on one alone.
void ExpectRowModesMatchThePixelFunctions(int32_t width, int32_t height, int32_t patterns_from, int32_t runs_from) {
  SCOPED_TRACE(width);
  std::vector<CPixel> src = MixedPixels(3, width * height, true);
  std::vector<CPixel> dst = MixedPixels(5, width * height, false);
  uint32_t seed = 17;
  for (int32_t y = runs_from; y < height; ++y) {
    for (int32_t x = 0; x < width;) {
      const uint32_t kinds = NextRandom(seed);
      for (uint32_t length = 1 + (kinds >> 4) % 80; length > 0 && x < width; --length, ++x) {
        CPixel& s = src[y * width + x];
        CPixel& d = dst[y * width + x];
        s = (s & 0xFFFFFFu) | (AlphaOfKind(kinds & 3, seed) << 24);
        d = (d & 0xFFFFFFu) | (AlphaOfKind((kinds >> 2) & 3, seed) << 24);
      }
    }
  }
  for (int32_t y = patterns_from; y < runs_from; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      CPixel& s = src[y * width + x];
      CPixel& d = dst[y * width + x];
      switch ((y + x / 40) % 4) {
        case 0: d |= 0xFF000000u; break;
        case 1: s &= 0x00FFFFFFu; break;
        case 2: if (x % 16 == 5) d |= 0xFF000000u; break;
        default: if (x % 3 == 0) s |= 0xFF000000u; break;
      }
    }
  }
  ForEachRowTarget([&] {
  for (int32_t mode : {kBlendNormal, kBlendBehind, kBlendNormalInside, kBlendReplace}) {
    SCOPED_TRACE(mode);
    CImage source(width, height), destination(width, height), out(width, height);
    CImNav s(&source), d(&destination), o(&out);
    ASSERT_TRUE(s.IsValid() && d.IsValid() && o.IsValid());
    const auto fill = [&] {
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          s.GetRow(y)[x] = src[y * width + x];
          d.GetRow(y)[x] = dst[y * width + x];
        }
      }
    };
    fill();
    const PixelBlendFunction blend = GetPixelBlendFunction(mode);
    const auto expect = [&](CImNav& got, const Rect& area) {
      for (int32_t y = area.top; y < area.bottom; ++y) {
        for (int32_t x = area.left; x < area.right; ++x) {
          CPixel expected;
          blend(&expected, src[y * width + x], dst[y * width + x]);
          ASSERT_EQ(got.GetRow(y)[x], expected) << x << "," << y;
        }
      }
    };
    ASSERT_EQ(BlendImages(o, s, d, mode), kResultSuccess);
    expect(o, Rect{0, 0, width, height});
    // In place onto the destination, and onto the source, over a sub-rectangle.
    const Rect part{3, 5, width - 59, height - 10};
    CImNav dp(&destination, &part), sp(&source, &part);
    ASSERT_EQ(BlendImages(dp, sp, dp, mode), kResultSuccess);
    expect(d, part);
    fill();
    ASSERT_EQ(BlendImages(sp, sp, dp, mode), kResultSuccess);
    expect(s, part);
  }
  });
}

TEST(CompositePixels, BlendImagesRowModesMatchThePixelFunctions) {
  ExpectRowModesMatchThePixelFunctions(259, 420, 260, 300);
  ExpectRowModesMatchThePixelFunctions(123, 160, 60, 90);
  ExpectRowModesMatchThePixelFunctions(1259, 150, 60, 90);
}

}  // namespace
