/*
 * Pins the result of each blend mode to the bit, then holds the row and whole-image paths to the
 * same results. Blend fetches a mode's pixel function and runs it on one pair. The mode tests feed
 * it tables of worked values through ExpectCases, while the BlendImages tests use it as the
 * reference for the pixels an image blend must write. Two pieces of state outlive a test: the
 * dissolve generator, zeroed by ResetDissolve before draws are counted, and the selected row
 * target, put back to BestRowTarget() after each loop that changes it.
 */
#include "framework/imaging/blend_modes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <limits>
#include <set>
#include <vector>

#include "framework/imaging/blend_rows.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/row_targets.h"

namespace {

// The mode must be in 0..27, because the looked-up pointer is called without a null check. The out
// pixel starts as 0xDEADBEEF so that a function which returns without writing gives a value no
// table expects, and the returned pointer has to be the address passed in.
CPixel Blend(int32_t mode, CPixel source, CPixel destination) {
  PixelBlendFunction blend = GetPixelBlendFunction(mode);
  CPixel out = 0xDEADBEEF;
  EXPECT_EQ(blend(&out, source, destination), &out);
  return out;
}

// One row of a table, in the order mode, source, destination, expected. The text in why appears
// only when the row fails, so it is the place for the arithmetic or the rule behind the expected
// pixel.
struct Case {
  int32_t mode;
  CPixel source;
  CPixel destination;
  CPixel expected;
  const char* why;
};

// Runs each row even after one has failed, since EXPECT_EQ does not leave the function. The trace
// adds the mode, both pixels and the reason to a failure, which would otherwise show just two
// numbers from a shared line. Text beyond 127 characters is cut off, not overrun.
void ExpectCases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    char trace[128];
    std::snprintf(trace, sizeof trace, "mode %d, %08X onto %08X: %s", c.mode, c.source, c.destination, c.why);
    SCOPED_TRACE(trace);
    EXPECT_EQ(Blend(c.mode, c.source, c.destination), c.expected);
  }
}

// Puts both generator words back to their start-up value. Every earlier dissolve call in the
// process has moved the sequence on, so a test that names particular draws must call this first.
void ResetDissolve() {
  DissolveRandom.first = 0;
  DissolveRandom.second = 0;
}

// Modes must be told apart as well as present: the set drops repeated pointers, so two modes
// sharing one function would leave fewer than 28 entries.
TEST(BlendModes, EveryModeHasAFunctionAndOtherNumbersHaveNone) {
  std::set<PixelBlendFunction> seen;
  for (int32_t mode = 0; mode < kBlendModeCount; ++mode) {
    PixelBlendFunction blend = GetPixelBlendFunction(mode);
    ASSERT_NE(blend, nullptr) << mode;
    seen.insert(blend);
  }
  EXPECT_EQ(seen.size(), 28u);
  // The numbers just past each end and the two extremes. The negative ones would slip through a
  // signed comparison that tested only the upper limit.
  for (int32_t mode : {-1, 28, 29, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()})
    EXPECT_EQ(GetPixelBlendFunction(mode), nullptr) << mode;
}

TEST(BlendModes, SourceOverDestination) {
  // The figures in these rows work with alphas widened to 16 bits by a factor of 257: 128 becomes
  // 32896, leaving 65535 - 32896 = 32639 uncovered. Two such layers give h = 49280, and h >> 8 =
  // 192 is the 0xC0 of the result. Alpha 1 over alpha 1 likewise gives 514 >> 8 = 2. An opaque
  // bottom has its own rule, with the top's alpha plus 1 as a weight out of 256.
  ExpectCases({
      {kBlendNormal, 0x80FF0000, 0x00123456, 0x80FF0000, "transparent bottom: the top unchanged"},
      {kBlendNormal, 0x00FF0000, 0x800000FF, 0x800000FF, "transparent top: the bottom"},
      {kBlendNormal, 0xFF00FF00, 0x800000FF, 0xFF00FF00, "opaque top wins"},
      {kBlendNormal, 0x80123456, 0xFF123456, 0xFF123456, "same colour on opaque: untouched"},
      {kBlendNormal, 0x80123456, 0x80123456, 0xC0123456, "same colour on translucent: only alpha grows"},
      // h = 65535 - ((32639 * 32639) >> 16) = 49280, k = 16383, l = 341:
      // red (341 * 255 * 32896) >> 24 = 170, blue (341 * 255 * 16383) >> 24 = 84.
      {kBlendNormal, 0x80FF0000, 0x800000FF, 0xC0AA0054, "both translucent"},
      // Smallest alphas: h = 514, k = 255, l = 32768, (32768 * 65535) >> 24 = 127.
      {kBlendNormal, 0x01FFFFFF, 0x01000000, 0x027F7F7F, "alpha 1 over alpha 1"},
      // Opaque bottom: weight 129; rising channels round to 128, falling ones to 255 - 128.
      {kBlendNormal, 0x80FF0000, 0xFF0000FF, 0xFF80007F, "translucent over opaque"},
      {kBlendBehind, 0x800000FF, 0x80FF0000, 0xC0AA0054, "behind swaps the roles"},
      {kBlendBehind, 0xFFFFFFFF, 0xFF112233, 0xFF112233, "an opaque destination hides the source"},
      {kBlendBehind, 0x80FFFFFF, 0x00112233, 0x80FFFFFF, "a transparent destination shows the source"},
      // Top byte of 0xFFFF00 * 129 is 0x80: the first translucent case again.
      {kBlendNormalInside, 0xFFFF0000, 0x800000FF, 0xC0AA0054, "source alpha scaled by the destination's"},
      {kBlendNormalInside, 0xFFFF0000, 0x000000FF, 0x000000FF, "nothing lands outside the destination"},
      {kBlendNormalInside, 0xFF00FF00, 0xFF0000FF, 0xFF00FF00, "opaque on opaque: the source"},
      // 0x801234 * 129 = 0x408920B4: alpha 64, so h >> 8 = 160.
      {kBlendNormalInside, 0x80123456, 0x80123456, 0xA0123456, "same colour: alpha from the scaled source"},
      // 0x80FFFF * 255 = 0x807EFF01: the colour bits carry the alpha to 128, not 127.
      {kBlendNormalInside, 0x80FFFFFF, 0xFE204060, 0xFF90A0B0, "carry from the colour bits"},
      {kBlendNormal, 0x7FFFFFFF, 0xFE204060, 0xFF8F9FAF, "what alpha 127 would have given"},
  });
}

TEST(BlendModes, ReplaceAndDissolve) {
  ExpectCases({{kBlendReplace, 0x00123456, 0xFFFFFFFF, 0x00123456, "even a transparent source replaces"}});

  // The first two draws from the unseeded generator are 68 and 5.
  ResetDissolve();
  // The source shows when the draw is not above its alpha, and either way the result keeps the
  // destination's alpha.
  EXPECT_EQ(Blend(kBlendDissolve, 0xFF123456, 0x80ABCDEF), 0x80123456u);  // source colour, destination alpha
  ResetDissolve();
  EXPECT_EQ(Blend(kBlendDissolve, 0x44123456, 0x80ABCDEF), 0x80123456u);  // 68 is not above 68
  EXPECT_EQ(Blend(kBlendDissolve, 0x04123456, 0x80ABCDEF), 0x80ABCDEFu);  // 5 is above 4
  ResetDissolve();
  // The same two draws against alphas on the other side of each limit: 67 is below 68, so the
  // destination stays, and 5 is not above 5, so the source shows. Together with the pair before,
  // this fixes the draws at exactly 68 and 5.
  EXPECT_EQ(Blend(kBlendDissolve, 0x43123456, 0x80ABCDEF), 0x80ABCDEFu);
  EXPECT_EQ(Blend(kBlendDissolve, 0x05123456, 0x80ABCDEF), 0x80123456u);

  // A transparent source still shows where the draw is 0: first at the 51st call.
  ResetDissolve();
  // Collecting every call that showed the source, not just testing the 51st, also proves that none
  // of the first 50 draws was 0.
  std::vector<int> shown;
  for (int call = 1; call <= 51; ++call)
    if (Blend(kBlendDissolve, 0x00123456, 0x80ABCDEF) == 0x80123456u) shown.push_back(call);
  EXPECT_EQ(shown, std::vector<int>{51});
}

TEST(BlendModes, ChannelArithmeticModes) {
  // Typical fades move the destination towards the blended value by the source alpha. Translucent
  // multiply, red: 128 * 64 >> 8 = 32, then 64 + ((32 - 64) * 128 >> 8) = 48, or 0x30. The doubled
  // form weighs by alpha >> 1 out of 128: green is 64 + ((127 - 64) * 100 >> 7) = 113. Screen
  // shows the cost of shifting by 8 in place of dividing by 255: black onto 128 gives 255 - (255 *
  // 127 >> 8) = 129, not 128.
  ExpectCases({
      {kBlendMultiply, 0xFF804020, 0xFF408010, 0xFF202002, "opaque multiply"},
      {kBlendMultiply, 0x80804020, 0xC0408010, 0xC0305009, "translucent multiply keeps destination alpha"},
      // 255 * 255 >> 7 = 508 clamps; the green and blue fade in with weight 200 >> 1.
      {kBlendMultiplyDoubled, 0xFFFF8000, 0xFFFF4080, 0xFFFF4000, "opaque doubled multiply clamps at 255"},
      {kBlendMultiplyDoubled, 0xC8FFFF00, 0x40FF4080, 0x40FF711C, "translucent: 452 clamps, 113, 28"},
      {kBlendScreen, 0xFF80FF00, 0x20400080, 0x20A1FF81, "screen"},
      {kBlendScreenDoubled, 0xFFFFFFFF, 0xFF000000, 0xFFFEFEFE, "opaque white still fades by 127/128"},
      {kBlendScreenDoubled, 0xFF000000, 0xFF000000, 0xFF000000, "a result below 0 wraps to 0"},
      {kBlendScreenDoubled, 0x80FFFFFF, 0xFF000000, 0xFF808080, "half white over black"},
      {kBlendLighten, 0x80FFFFFF, 0xFF000000, 0xFF7F7F7F, "lighten"},
      // 11 + (-11 * 128 >> 8) = 11 - 6: the fade floors, it does not truncate.
      {kBlendDarken, 0x80000000, 0xFF0B0B0B, 0xFF050505, "darken rounds down"},
      // 12800 / 155 = 82; 25600 / 55 is over 255.
      {kBlendColourDodge, 0xFFC864FF, 0x10643250, 0xFFFF52FF, "dodge, opaque result"},
      {kBlendColourDodge, 0x80808080, 0x40404040, 0xFF606060, "translucent dodge is still opaque"},
      {kBlendColourDodge, 0x00FFFFFF, 0x10643250, 0x10643250, "transparent source: destination"},
      // 255 - 14080 / 200 = 185; 255 - 1280 / 64 = 235; source 0 gives 0.
      {kBlendColourBurn, 0xFFC84000, 0x20C8FAFA, 0xFFB9EB00, "burn"},
      {kBlendColourBurn, 0xFF800000, 0x20400000, 0xFF000000, "burn below 0 clamps"},
      {kBlendColourBurn, 0x00000000, 0x20C8FAFA, 0x20C8FAFA, "transparent source: destination"},
      // k = -126: 128 - ((-126 * 64) >> 15) = 129.
      {kBlendSoftLight, 0x00FFFFFF, 0x80808080, 0x80818181, "a transparent source still nudges"},
      {kBlendSoftLight, 0xFFFF0080, 0x7F808080, 0x7FC04080, "white lifts, black halves, mid-grey keeps"},
      {kBlendSoftLight, 0x00000000, 0x80808080, 0x80808080, "transparent black leaves mid-grey"},
  });
}

TEST(BlendModes, LightAndOverlayFamiliesDifferInTheirSplitAndRounding) {
  // One pixel through four look-alike modes: channels (0 on 128), (255 on 127), (100 on 200).
  const CPixel source = 0xFF00FF64, destination = 0x80807FC8;
  // The blue channel, 100 on 200, separates all four modes. Hard light gives 101 * 200 >> 7 = 157
  // (0x9D) and the plain form 100 * 200 >> 7 = 156 (0x9C). Overlay takes its upper branch because
  // the destination is 200: 255 - (155 * 55 >> 7) = 189 (0xBD). Rounding that 66.6 up to 67 gives
  // 188 (0xBC). Merging any two of these functions therefore changes pixels.
  ExpectCases({
      {kBlendHardLight, source, destination, 0x8001FE9D, "split on the source, s + 1 and 256 - s"},
      {kBlendOverlay, source, destination, 0x8002FDBD, "split on the destination"},
      {kBlendHardLightPlain, source, destination, 0x8000FF9C, "split on the source, plain factors"},
      {kBlendOverlayRoundedUp, source, destination, 0x8001FEBC, "split on the destination, rounded up"},
      {kBlendHardLight, 0xFF807FC8, 0x3300FF64, 0x3300FFBC, "hard light at its split"},
  });
}

TEST(BlendModes, DifferenceModes) {
  const CPixel source = 0xFF10C880, destination = 0x55C81080;
  // The blue channel holds 128 in both pixels. The plain difference is 0, but the negative form
  // gives |127 - 128| = 1, since no 8-bit value equals its own negative. The destination's alpha,
  // 0x55, comes through in all four.
  ExpectCases({
      {kBlendDifference, source, destination, 0x55B8B800, "|16 - 200|, |200 - 16|, 0"},
      {kBlendInvertedDifference, source, destination, 0x554747FF, "255 minus those"},
      {kBlendDifferenceFromNegative, source, destination, 0x55272701, "|239 - 200|, |55 - 16|, |127 - 128|"},
      {kBlendInvertedDifferenceFromNegative, source, destination, 0x55D8D8FE, "255 minus those"},
  });
}

TEST(BlendModes, TowardAndAwayFromTheSource) {
  // Away subtracts the scaled gap between source and destination, with alpha >> 1 as a weight out
  // of 128; toward adds it with twice the alpha out of 256. Opaque toward, blue: 100 + ((150 -
  // 100) * 510 >> 8) = 199, or 0xC7, which runs past the source's 150, so the result needs
  // clamping even when both inputs are in range.
  ExpectCases({
      {kBlendAwayFromSource, 0xFFFF0000, 0x116464C8, 0x1100C8FF, "pushed past both ends and clamped"},
      // 100 - ((50 * -100) >> 7) = 100 + 40: floors, a truncating shift would give 139.
      {kBlendAwayFromSource, 0x64000000, 0x11646464, 0x118C8C8C, "translucent push rounds down"},
      {kBlendTowardSourceDoubled, 0xFFFF0096, 0x22646464, 0x22FF00C7, "overshoot clamps at both ends"},
      // 100 + ((-100 * 200) >> 8) = 100 - 79.
      {kBlendTowardSourceDoubled, 0x64000000, 0x22646464, 0x22151515, "translucent pull rounds down"},
  });
}

TEST(BlendModes, HueSaturationAndValue) {
  // Hue and saturation keep the destination's maximum and rebuild the other channels below it. For
  // saturation with a source spread of 100, the maximum stays 128, red becomes 128 - 100 = 28 and
  // blue 128 - 64 * 100 / 96 = 62 (0x3E). Hue divides by the source's spread and saturation by the
  // destination's, so a grey pixel in that place would mean dividing by 0; those rows expect the
  // destination back with its own alpha, not an opaque pixel.
  ExpectCases({
      // Destination (32, 128, 64): maximum 128, spread 96.
      {kBlendHue, 0xFFFF0000, 0xFF208040, 0xFF802020, "red hue on a green"},
      {kBlendHue, 0xFFFF8000, 0xFF208040, 0xFF805120, "128 - 12192 / 255 = 81"},
      {kBlendHue, 0x80FF0000, 0x40208040, 0xFF505030, "translucent hue is opaque"},
      {kBlendHue, 0xFF808080, 0x80204080, 0x80204080, "a grey source gives no hue"},
      {kBlendSaturation, 0xFFFF0000, 0xFF208040, 0xFF008000, "full spread clamps at 0"},
      {kBlendSaturation, 0xFF640032, 0xFF208040, 0xFF1C803E, "spread 100: 28, 128, 128 - 6400 / 96"},
      {kBlendSaturation, 0xFF808080, 0xFF208040, 0xFF808080, "a grey source greys the destination"},
      {kBlendSaturation, 0xFFFF0000, 0x80555555, 0x80555555, "a grey destination has no hue to keep"},
      {kBlendValue, 0xFFFFFFFF, 0xFF404040, 0xFFFFFFFF, "value raised to white"},
      {kBlendValue, 0xFFFFFFFF, 0x00404040, 0xFFFFFFFF, "the result is opaque"},
      {kBlendValue, 0xFF000000, 0xFF80C0FF, 0xFF000000, "lowered past 0 clamps"},
      {kBlendValue, 0x80404040, 0xFF808080, 0xFF606060, "half of -64"},
      {kBlendValue, 0x807F7F7F, 0xFF808080, 0xFF7F7F7F, "(-1 * 128) >> 8 floors to -1"},
  });
}

TEST(BlendModes, ColourInLab) {
  // The destination supplies the lightness and the source the colour, so a grey source leaves a
  // grey as light as the destination was. Alpha depends on the source: 255 makes the result opaque
  // even onto 0x40, anything less keeps the destination's.
  ExpectCases({
      // Red's lightness (L* 53.2, Y 0.2126) as a grey is 127.
      {kBlendColourLab, 0xFF808080, 0xFFFF0000, 0xFF7F7F7F, "grey source takes the colour out"},
      {kBlendColourLab, 0xFF808080, 0x40FF0000, 0xFF7F7F7F, "an opaque source gives an opaque result"},
      // Weight 129 towards (127, 127, 127): 255 - 64 = 191 and 0 + 64.
      {kBlendColourLab, 0x80808080, 0xC0FF0000, 0xC0BF4040, "translucent: mixed, destination alpha"},
      {kBlendColourLab, 0x80FFFFFF, 0x40FFFFFF, 0x40FFFFFF, "no change in colour: the destination"},
      {kBlendColourLab, 0xFF0000FF, 0xFFFFFF00, 0xFFFFC5FF, "blue's colour at yellow's lightness clamps"},
      {kBlendColourLab, 0xFFFF0000, 0xFF0000FF, 0xFFB90000, "red's colour at blue's lightness clamps"},
      {kBlendColourLab, 0x00FF0000, 0x80808080, 0x80808080, "transparent source: destination"},
  });
}

TEST(BlendModes, TransparentSourceLeavesTheDestinationAndAlphaFollowsTheMode) {
  const CPixel destinations[] = {0x00000000, 0x01FF0080, 0x80123456, 0xC0808080, 0xFFFFFFFF, 0xFE00FF00};
  // The top byte of each colour is 0, so each is a fully transparent source as it stands.
  const CPixel colours[] = {0x000000, 0xFFFFFF, 0x804020, 0x00FF7F};
  for (int32_t mode = 0; mode < kBlendModeCount; ++mode) {
    // Replace writes even a transparent source, dissolve shows it when the draw is 0, and soft
    // light shifts the destination slightly, so none of the three leaves the destination as it
    // was.
    if (mode == kBlendReplace || mode == kBlendDissolve || mode == kBlendSoftLight) continue;
    for (CPixel d : destinations) {
      // Behind a transparent destination the (equally transparent) source shows.
      if (mode == kBlendBehind && PixelAlpha(d) == 0) continue;
      for (CPixel c : colours) EXPECT_EQ(Blend(mode, c, d), d) << "mode " << mode << " colour " << std::hex << c;
    }
  }

  // Coloured, non-grey pixels so that no grey guard applies.
  const CPixel sources[] = {0x01FF0080, 0x7F804020, 0x80FF7F00, 0xFE10C880, 0xFF3080C0};
  const CPixel coloured[] = {0x00102030, 0x40C81080, 0xC0FF0000, 0xFE204060};
  // Starts at multiply because the modes before it have alpha rules of their own.
  for (int32_t mode = kBlendMultiply; mode < kBlendModeCount; ++mode) {
    // These five turn the result opaque for any source that is not fully transparent, even at
    // alpha 1 and onto a destination of alpha 0. A new mode belongs in this list only if it does
    // the same.
    const bool opaque = mode == kBlendColourDodge || mode == kBlendColourBurn || mode == kBlendHue ||
                        mode == kBlendSaturation || mode == kBlendValue;
    if (mode == kBlendColourLab) continue;  // opaque only for an opaque source
    for (CPixel s : sources)
      for (CPixel d : coloured)
        EXPECT_EQ(PixelAlpha(Blend(mode, s, d)), opaque ? 255u : PixelAlpha(d))
            << "mode " << mode << " " << std::hex << s << " onto " << d;
  }
}

// Every pixel of an image set to its own value, so that a pixel read from the
// wrong place shows.
void FillNumbered(CImage& image, CPixel base) {
  CImNav nav(&image);
  // The values are distinct while the width is at most 64. Row 19, column 4 adds 19 * 64 + 4 =
  // 1220, which stays in the low 16 bits and so leaves the base's alpha alone.
  for (int32_t y = 0; y < nav.GetHeight(); ++y)
    for (int32_t x = 0; x < nav.GetWidth(); ++x) nav.GetRow(y)[x] = base + static_cast<CPixel>(y * 64 + x);
}

TEST(BlendRows, EveryCopyFormCopiesEveryLengthAtEveryAlignmentAndNothingMore) {
  constexpr CPixel kUntouched = 0xDEADBEEFu;
  std::vector<CPixel> from(200);
  // Multiplying by an odd number modulo 2^32 never maps two indices to one value, so a pixel
  // copied from the wrong index cannot pass for the right one.
  for (size_t i = 0; i < from.size(); ++i) from[i] = static_cast<CPixel>(i * 2654435761u);
  for (RowTarget target : {kRowPlain, kRowAvx2, kRowAvx512}) {
    // Relies on the targets being ordered from plain upwards, and leaves out forms above the best
    // one for this machine.
    if (target > BestRowTarget()) continue;
    ASSERT_TRUE(SetRowTarget(target));
    // A count of 90 reaches every loop of CopyRowAvx2: with 7 pixels before the first aligned
    // store it runs 7 + 64 + 16 + 3. All counts are below 1024, so both AVX targets take that
    // routine here and the plain target takes memcpy. Count 0 must write nothing.
    for (int32_t count = 0; count <= 90; ++count) {
      // Eight offsets of 4 bytes span one 32-byte vector, so every pairing of source and output
      // alignment occurs wherever the two buffers happen to start.
      for (int32_t fromAt = 0; fromAt < 8; ++fromAt) {
        for (int32_t outAt = 0; outAt < 8; ++outAt) {
          // The longest copy ends at 7 + 90 = 97, which leaves at least 23 marked pixels behind it
          // to catch a store that runs too far.
          std::vector<CPixel> out(120, kUntouched);
          CopyPixelRow(from.data() + fromAt, out.data() + outAt, count);
          for (int32_t i = 0; i < 120; ++i) {
            const bool inside = i >= outAt && i < outAt + count;
            const CPixel expected = inside ? from[static_cast<size_t>(fromAt + i - outAt)] : kUntouched;
            if (out[static_cast<size_t>(i)] != expected) {
              // FAIL returns from the test at once and would skip the reset at the end, leaving
              // later tests on this row form.
              SetRowTarget(BestRowTarget());
              FAIL() << "row form " << target << " count " << count << " from " << fromAt << " out " << outAt
                     << " at " << i;
            }
          }
        }
      }
    }
  }
  // Replace onto an overlapping row leaves what a forward copy pixel by pixel
  // leaves, in every form.
  for (const int32_t shift : {-3, 3}) {
    std::vector<CPixel> expected(from.begin(), from.begin() + 100);
    // Built in place on purpose. With shift 3 the loop reads pixels it has already written, so
    // pixels 10 to 12 repeat along the row; with shift -3 the run simply moves down by three.
    for (int32_t i = 0; i < 80; ++i) expected[static_cast<size_t>(10 + shift + i)] = expected[static_cast<size_t>(10 + i)];
    for (RowTarget target : {kRowPlain, kRowAvx2, kRowAvx512}) {
      if (target > BestRowTarget()) continue;
      ASSERT_TRUE(SetRowTarget(target));
      std::vector<CPixel> row(from.begin(), from.begin() + 100);
      // For shift 3 the source covers 10..89 and the output 13..92. That overlap keeps
      // BlendRowReplace off CopyPixelRow, whose memcpy and block loads would not reproduce the
      // repeating pattern.
      BlendRowReplace(row.data() + 10 + shift, row.data() + 10, row.data() + 10 + shift, 80);
      EXPECT_EQ(expected, row) << "row form " << target << " shift " << shift;
    }
  }
  SetRowTarget(BestRowTarget());
}

TEST(BlendImages, BlendsTheCommonAreaPixelByPixelAndNothingElse) {
  // The common area is 5 by 10, its width set by the destination and its height by the source, so
  // taking the size from any single image would fail.
  CImage source(10, 10);
  CImage destination(5, 20);
  CImage out(20, 20);
  FillNumbered(source, 0x80FF0000);
  FillNumbered(destination, 0xC0004000);
  CImNav out_nav(&out);
  // The fill marks the pixels outside the common area, which must still hold it after the blend.
  out_nav.Fill(0x12345678);
  CImNav source_nav(&source);
  CImNav destination_nav(&destination);
  ASSERT_EQ(BlendImages(out_nav, source_nav, destination_nav, kBlendMultiply), kResultSuccess);
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 20; ++x) {
      const CPixel expected =
          x < 5 && y < 10 ? Blend(kBlendMultiply, source_nav.GetRow(y)[x], destination_nav.GetRow(y)[x]) : 0x12345678;
      ASSERT_EQ(out_nav.GetRow(y)[x], expected) << x << "," << y;
    }
  }
}

// Images whose rows follow on from each other run as one long row, so the
// row forms' vectors and tails straddle the ends of rows: every pixel must
// still be its own pixel's blend, written in place or into a third image.
TEST(BlendImages, RowModesOverWholeImagesGivePixelByPixelResultsInEveryForm) {
  // The 91 pixels do not divide into vectors of 8 or 16. Taken as one row, the plain form's first
  // run of 64 ends 12 pixels into the fifth row and the last 27 go one at a time.
  constexpr int32_t kWidth = 13;
  constexpr int32_t kHeight = 7;
  CImage source(kWidth, kHeight);
  CImage destination(kWidth, kHeight);
  CImNav s(&source);
  CImNav d(&destination);
  uint32_t seed = 99;
  // Transparent, opaque, half, and one step inside each end: the alphas at which the over rules
  // change or round most visibly.
  const CPixel alphas[] = {0x00000000u, 0xFF000000u, 0x80000000u, 0x01000000u, 0xFE000000u};
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      seed = seed * 1664525u + 1013904223u;
      s.GetRow(y)[x] = (seed & 0x00FFFFFFu) | alphas[(seed >> 24) % 5];
      // The shift clears the top byte before the alpha is put in, and taking other bits of the
      // seed keeps the destination's colour and alpha from matching the source's. The fixed seed
      // makes each run use the same pixels.
      d.GetRow(y)[x] = (seed >> 8) | alphas[(seed >> 5) % 5];
    }
  }
  // The four modes that have a BlendRow function.
  for (const int32_t mode : {kBlendNormal, kBlendBehind, kBlendNormalInside, kBlendReplace}) {
    // Worked out once with the single-pixel functions, so each row form is compared with the same
    // reference and not with another form.
    std::vector<CPixel> expected;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) expected.push_back(Blend(mode, s.GetRow(y)[x], d.GetRow(y)[x]));
    for (RowTarget target : {kRowPlain, kRowAvx2, kRowAvx512}) {
      if (target > BestRowTarget()) continue;
      ASSERT_TRUE(SetRowTarget(target));
      for (const bool in_place : {false, true}) {
        CImage out(kWidth, kHeight);
        CImage onto(kWidth, kHeight);
        CImNav out_nav(&out);
        // A fresh copy of the destination for each pass, because blending in place overwrites it
        // and the next form must start from the same pixels.
        CImNav onto_nav(&onto);
        for (int32_t y = 0; y < kHeight; ++y)
          for (int32_t x = 0; x < kWidth; ++x) onto_nav.GetRow(y)[x] = d.GetRow(y)[x];
        // In place makes out equal to the destination, which OverlapAllowsRuns accepts by its
        // equality test; otherwise the rows are accepted for lying apart.
        CImNav& written = in_place ? onto_nav : out_nav;
        ASSERT_EQ(BlendImages(written, s, onto_nav, mode), kResultSuccess);
        for (int32_t y = 0; y < kHeight; ++y) {
          for (int32_t x = 0; x < kWidth; ++x) {
            ASSERT_EQ(written.GetRow(y)[x], expected[static_cast<size_t>(y * kWidth + x)])
                << "mode " << mode << " form " << target << (in_place ? " in place " : " apart ") << x << "," << y;
          }
        }
      }
    }
  }
  // The selected row form outlasts the test, so it is put back for those that follow.
  SetRowTarget(BestRowTarget());
}

TEST(BlendImages, OutMayBeTheDestination) {
  CImage source(3, 2);
  CImage destination(3, 2);
  FillNumbered(source, 0xFF804020);
  FillNumbered(destination, 0xFF408010);
  std::vector<CPixel> expected;
  {
    // The expected pixels have to be read before the blend, which writes over the destination they
    // come from.
    CImNav s(&source);
    CImNav d(&destination);
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 3; ++x) expected.push_back(Blend(kBlendScreen, s.GetRow(y)[x], d.GetRow(y)[x]));
  }
  CImNav s(&source);
  CImNav d(&destination);
  ASSERT_EQ(BlendImages(d, s, d, kBlendScreen), kResultSuccess);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(d.GetRow(y)[x], expected[static_cast<size_t>(y * 3 + x)]);
}

TEST(BlendImages, RefusesNavigatorsWithoutPixelsOrOfAnotherDepthAndUnknownModes) {
  CImage image(4, 4);
  CImage empty;
  CImage8 bytes(4, 4);
  CImNav good(&image);
  good.Fill(0xFF102030);
  CImNav no_pixels(&empty);
  CImNav wrong_depth(&bytes);
  // The three calls put an unusable navigator in the destination, out and source place in turn, so
  // a check missing for one of them shows.
  EXPECT_EQ(BlendImages(good, good, no_pixels, kBlendNormal), kResultBadParameter);
  EXPECT_EQ(BlendImages(no_pixels, good, good, kBlendNormal), kResultBadParameter);
  EXPECT_EQ(BlendImages(good, wrong_depth, good, kBlendNormal), kResultBadParameter);
  for (int32_t mode : {-1, kBlendModeCount}) EXPECT_EQ(BlendImages(good, good, good, mode), kResultBadParameter);
  // Still the fill colour, although this image was the out of all the refused calls but one: a
  // refusal must come before the first write.
  EXPECT_EQ(good.GetRow(3)[3], 0xFF102030u);
}

}  // namespace
