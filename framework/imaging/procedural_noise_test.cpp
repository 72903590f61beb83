/*
 * Checks the noise tables, primitives, blends, patterns and the CNoise settings and record against
 * known numbers, ranges and round trips. The suites are aliases of one fixture, which fills the
 * tables and puts the program-wide seed back after each test, so tests may reseed freely and run
 * in any order. Tests that depend on particular hashes set the seed first. The record tests write
 * into a memory file, check the bytes at computed offsets, then read the settings back. Damaged
 * records are assembled by hand, and the checks after a failed Read show which values had already
 * been taken over.
 */
#include "framework/imaging/procedural_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/value_noise.h"
#include "framework/core/mem_file_test_support.h"

namespace {

// Blend mode 11 moves the shared seed; every test leaves it as it found it.
class NoiseTest : public ::testing::Test {
 protected:
  // The seed is copied by value, since NoiseSeed returns a reference to the shared object. The
  // tables are filled here because many tests call the primitives without making a CNoise, whose
  // constructor would otherwise fill them.
  void SetUp() override {
    saved_ = NoiseSeed();
    FillNoiseTables();
  }
  // GoogleTest runs this even when a failed ASSERT ends the test body early, so a reseeded
  // generator does not leak into the next test.
  void TearDown() override { NoiseSeed() = saved_; }

 private:
  RandomGen saved_;
};

using NoiseTablesTest = NoiseTest;

TEST_F(NoiseTablesTest, TablesStartWithTheKnownVectorsAndFillOnce) {
  const NoiseGradientInt* ints = GetNoiseIntGradients();
  EXPECT_EQ(ints[0].x, -32758);
  EXPECT_EQ(ints[0].y, -763);
  EXPECT_EQ(ints[1].x, -15108);
  EXPECT_EQ(ints[1].y, 29076);
  EXPECT_EQ(ints[2].x, 27583);
  EXPECT_EQ(ints[2].y, 17688);
  const NoiseGradientFloat* floats = GetNoiseFloatGradients();
  for (int i = 0; i < kNoiseTableSize; ++i) {
    // One hypot check covers both components: a table entry left at zero would give length 0 and
    // fail.
    ASSERT_NEAR(std::hypot(floats[i].x, floats[i].y), 1.0, 1e-6) << i;
    // lrint rounds to nearest where a cast would truncate, so the integer table must be rounded
    // too; a truncated entry could differ by 1.
    ASSERT_EQ(ints[i].x, std::lrint(floats[i].x * 32767.0f)) << i;
  }
  // A copy is needed because ints points at the live table: comparing the table with itself after
  // the constructor ran would prove nothing.
  const std::vector<NoiseGradientInt> before(ints, ints + kNoiseTableSize);
  CNoise second;
  EXPECT_EQ(std::memcmp(before.data(), ints, sizeof(NoiseGradientInt) * kNoiseTableSize), 0);
}

using NoisePrimitivesTest = NoiseTest;

TEST_F(NoisePrimitivesTest, GradientNoiseIsMiddleGreyOnTheLattice) {
  // One cell is about 160.63 units, so k * cell and m * cell land on lattice points on both sides
  // of the origin.
  const float cell = 32768.0f / 204.0f;
  for (uint32_t seed : {0u, 5u, 0xABCDu}) {
    // The seed picks which gradient a lattice point gets, but the offset from that point is zero
    // there, so the result must be the midpoint for every seed tried.
    NoiseSeed().Seed(seed, 0);
    for (int k = -3; k <= 3; ++k) {
      for (int m = -2; m <= 2; ++m) {
        EXPECT_EQ(NoiseGradient2D(k * cell, m * cell), 0x7FFFu) << seed << " " << k << " " << m;
        EXPECT_EQ(NoiseGradient2DFloat(k * cell, m * cell), 0.0f);
      }
    }
    // The origin is a lattice point in all five octaves, so each gives 32767. Weights 16, 8, 4, 2
    // and 1 over 32 make 32767 * 31 / 32 = 31743 when the sum is divided once; dividing each
    // octave separately would lose more and give 31739.
    EXPECT_EQ(NoiseFractal2D(0.0f, 0.0f), 31743u);
    // Between lattice points the noise moves.
    EXPECT_NE(NoiseGradient2D(0.37f * cell, 0.61f * cell), 0x7FFFu);
  }
}

TEST_F(NoisePrimitivesTest, PrimitivesStayInRangeAnywhere) {
  // 3.0e9 is beyond the int32_t range, so a position converted directly to that type would
  // overflow. Floats of this size are 256 apart, more than a whole gradient cell.
  const float far = 3.0e9f;
  const float coordinates[] = {-far, -12345.6f, -1.0f, -0.01f, 0.0f, 0.4f, 77.7f, 5000.25f, 1.0e7f, far};
  for (float y : coordinates) {
    for (float x : coordinates) {
      EXPECT_LE(NoiseGradient2D(x, y), 0xFFFFu);
      EXPECT_LE(NoiseFractal2D(x, y), 0xFFFFu);
      const float f = NoiseGradient2DFloat(x, y);
      // The limit is looser than the nominal -1 to 1, leaving room for rounding at huge
      // coordinates.
      EXPECT_LE(std::fabs(f), 1.5f);
      EXPECT_GE(NoiseTurbulence(x, y, 4.0f), 0.0f);
      EXPECT_LE(NoiseCells(x, y, 10), 0xFFFFu);
      EXPECT_LE(NoiseCellBorders(x, y), 0x1FFFFFFFu);
    }
  }
}

TEST_F(NoisePrimitivesTest, TurbulenceOctavesFollowTheScale) {
  EXPECT_EQ(NoiseTurbulence(0.0f, 0.0f, 1.0f), 0.0f);
  // Every octave samples the origin at a multiple of zero, a lattice point, so the sum is 0
  // whatever octave count the scale selects.
  EXPECT_EQ(NoiseTurbulence(0.0f, 0.0f, 300.0f), 0.0f);
  const float x = 37.3f, y = -12.9f;
  float n[5];
  // Octave k is the same noise at coordinates multiplied by 2^k: k = 3 samples at 8x, 8y.
  for (int k = 0; k < 5; ++k) n[k] = NoiseGradient2DFloat(static_cast<float>(1 << k) * x, static_cast<float>(1 << k) * y);
  struct Case {
    float scale;
    float weights[5];  // of octaves 0..4
  };
  // The weights follow 7 - log2(scale) octaves, held within 1 to 5: scale 32 gives 2, scale 1
  // would give 7 and is cut to 5, scale 1000 is raised to 1. A fraction scales the last octave's
  // weight, so 3.5 octaves turn the fourth weight from 2 into 1. The cases must stay in this
  // order, as the last one shows that the remembered octave count is replaced when the scale
  // changes back.
  const Case cases[] = {
      {64.0f, {16, 0, 0, 0, 0}},    {1000.0f, {16, 0, 0, 0, 0}}, {32.0f, {16, 8, 0, 0, 0}},
      {16.0f, {16, 8, 4, 0, 0}},    {1.0f, {16, 8, 4, 2, 1}},    {0.25f, {16, 8, 4, 2, 1}},
      {8.0f * std::sqrt(2.0f), {16, 8, 4, 1, 0}},  // 3.5 octaves: the fourth at half weight
      {16.0f, {16, 8, 4, 0, 0}},  // back to a scale seen before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    float e = 0.0f;
    for (int k = 0; k < 5; ++k) e += n[k] * c.weights[k];
    // The octaves are summed with their signs and the absolute value is taken once at the end. The
    // divisor stays 31 even with fewer octaves, so one octave alone reaches about 16/31 at most.
    EXPECT_NEAR(NoiseTurbulence(x, y, c.scale), std::fabs(e) / 31.0f, 1e-5f);
  }
}

TEST_F(NoisePrimitivesTest, BlendOperations) {
  struct Case {
    int32_t mode;
    uint16_t accumulator;
    uint32_t value;
    uint32_t weight;
    uint16_t expected;
  };
  // Weight 32768 is one half, so replacing 0x2000 by 0x6000 stops midway at 0x4000. Average turns
  // two 65535s into 32767 + 32767 = 65534. Overlay on a light accumulator multiplies the inverted
  // values: 0xFFFF - 0xC000 = 0x3FFF and 0xFFFF - 0x8000 = 0x7FFF, whose product shifted by 15 is
  // 16382, giving 0xC001.
  const Case cases[] = {
      {0, 0x1234, 0xABCD, 65536, 0xABCD},  // weighted replace: full weight replaces
      {0, 0x1234, 0xABCD, 0, 0x1234},      // no weight leaves it
      {0, 0x2000, 0x6000, 32768, 0x4000},
      {1, 0xC000, 0x8000, 65536, 0xFFFF},  // add saturates
      {1, 0x1000, 0x2000, 65536, 0x3000},
      {2, 0x6000, 0x2000, 65536, 0x4000},
      {2, 0x2000, 0x6000, 65536, 0},
      {3, 0x8000, 0x8000, 65536, 0x4000},
      {4, 0x2000, 0x6000, 65536, 0x4000},
      {5, 0x2000, 0x6000, 65536, 0xBFFF},
      {6, 0x2000, 0x6000, 65536, 0x4000},
      {6, 0xFFFF, 0xFFFF, 32768, 0xFFFE},  // the two halves are shifted apart
      {7, 0x2000, 0x6000, 65536, 0x6000},
      {8, 0x2000, 0x6000, 65536, 0x2000},
      {9, 0x4000, 0x8000, 65536, 0x4000},  // dark accumulator: multiply
      {9, 0xC000, 0x8000, 65536, 0xFFFF - ((0x7FFF * 0x3FFF) >> 15)},
      {12, 0x1234, 0xABCD, 0, 0xABCD},  // unknown modes set the value whatever the weight
      {-1, 0x1234, 0x0042, 17, 0x0042},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " p " << c.accumulator << " a " << c.value);
    const NoiseBlendFunction blend = GetNoiseBlendFunction(c.mode);
    ASSERT_NE(blend, nullptr);
    // The blend writes through a uint16_t reference, so it needs a mutable local; the case itself
    // is const.
    uint16_t p = c.accumulator;
    blend(p, c.value, c.weight);
    EXPECT_EQ(p, c.expected);
  }
  // Modes 10 and 11 have no per-value operation, so a caller must test the pointer before calling
  // it.
  EXPECT_EQ(GetNoiseBlendFunction(10), nullptr);
  EXPECT_EQ(GetNoiseBlendFunction(11), nullptr);
}

using NoisePatternsTest = NoiseTest;

TEST_F(NoisePatternsTest, EveryTypeHasA16BitPattern) {
  const float far = 3.0e9f;
  // Beyond every pattern's cell range, where cell indexes are clamped.
  const float farthest = 2.0e12f;
  // A NaN fails every ordered comparison, so it can slip through a clamp written with < and >; the
  // result must still be a 16-bit value.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float coordinates[] = {-farthest, -far, -4321.5f, -250.0f, -0.5f, 0.0f,     1.0f,
                               99.9f,     333.3f, 2048.0f, 70000.0f, far,   farthest, nan};
  for (uint32_t seed : {0u, 777u}) {
    NoiseSeed().Seed(seed, 0);
    for (int32_t type = 0; type < kNoisePatternCount; ++type) {
      const NoisePatternFunction pattern = GetNoisePatternFunction(type);
      ASSERT_NE(pattern, nullptr) << type;
      // The bounds start crossed over, so the first sample sets both.
      uint32_t lowest = 0xFFFF, highest = 0;
      for (float y : coordinates) {
        for (float x : coordinates) {
          const uint32_t v = pattern(x, y);
          ASSERT_LE(v, 0xFFFFu) << "type " << type << " at " << x << ", " << y;
          // A pattern must depend on position and seed alone; a second call that differed would
          // reveal state carried over from the first.
          EXPECT_EQ(pattern(x, y), v) << "type " << type;
          lowest = std::min(lowest, v);
          highest = std::max(highest, v);
        }
      }
      // A texture, not a constant: sample an ordinary area densely too.
      for (float y = -300.0f; y < 300.0f; y += 23.7f) {
        // The uneven steps avoid falling into line with cells of 100 or 200 units. The sweep takes
        // 26 rows of 35 samples, enough to show variation where the extreme coordinates might not.
        for (float x = -300.0f; x < 300.0f; x += 17.3f) {
          const uint32_t v = pattern(x, y);
          ASSERT_LE(v, 0xFFFFu) << "type " << type;
          lowest = std::min(lowest, v);
          highest = std::max(highest, v);
        }
      }
      EXPECT_LT(lowest, highest) << "type " << type;
    }
  }
  EXPECT_EQ(GetNoisePatternFunction(-1), nullptr);
  // Valid types end at 37, so 38 is the first index past the table.
  EXPECT_EQ(GetNoisePatternFunction(38), nullptr);
}

TEST_F(NoisePatternsTest, ValuesAtKnownPoints) {
  NoiseSeed().Seed(4242, 0);
  // The returned pointer is called unchecked, which is fine for the types used here, all within 0
  // to 37.
  auto at = [](int32_t type, float x, float y) { return GetNoisePatternFunction(type)(x, y); };
  // Checkerboard of 200-unit squares, mirrored across the axes.
  EXPECT_EQ(at(0, 10.0f, 10.0f), 0u);
  // 210 lies in the second square, so x alone flips the colour, and moving both axes flips it
  // back.
  EXPECT_EQ(at(0, 210.0f, 10.0f), 0xFFFFu);
  EXPECT_EQ(at(0, 210.0f, 210.0f), 0u);
  // Truncating -10 / 200 toward zero would put it in the same square as 10 and give 0; the squares
  // on either side of an axis must differ.
  EXPECT_EQ(at(0, -10.0f, 10.0f), 0xFFFFu);
  EXPECT_EQ(at(0, -10.0f, -10.0f), 0u);
  // Waves through the origin.
  EXPECT_EQ(at(1, 0.0f, 0.0f), 32767u);
  EXPECT_EQ(at(27, 0.0f, 0.0f), 32767u);
  // The values fit (1 + cos(x / 50)) * 32767: the peak is 2 * 32767 = 65534, not 65535, and half a
  // period, x = 50 * pi, gives 0. The y of 123 shows that the wave runs along x.
  EXPECT_EQ(at(28, 0.0f, 123.0f), 65534u);
  EXPECT_EQ(at(28, 50.0f * 3.14159265f, 0.0f), 0u);
  // Value noise at the origin is the lattice value of cell (0, 0).
  EXPECT_EQ(at(2, 0.0f, 0.0f), ValueNoise2D(4242, 0, 0));
  EXPECT_EQ(at(12, 0.0f, 0.0f), 0x7FFFu);
  EXPECT_EQ(at(13, 0.0f, 0.0f), 31743u);
  // Random discs: nothing at a cell corner; at a cell centre the cell's hash,
  // undimmed in the fading form.
  EXPECT_EQ(at(11, 0.0f, 0.0f), 0u);
  EXPECT_EQ(at(37, 0.0f, 0.0f), 0u);
  // The disc cells are 32768 / 240, about 136.5 units wide, so half of that, about 68.3, is the
  // centre of cell (0, 0).
  const float centre = 32768.0f / 480.0f;
  EXPECT_NE(at(11, centre, centre), 0u);
  EXPECT_EQ(at(37, centre, centre), at(11, centre, centre));
  // Cells with a bigger shift are never lighter.
  for (float x = 0.0f; x < 400.0f; x += 13.0f) EXPECT_LE(at(9, x, 0.5f * x), at(8, x, 0.5f * x));
}

TEST_F(NoisePatternsTest, PatternsFollowTheSharedSeed) {
  NoiseSeed().Seed(1, 0);
  const uint32_t before = GetNoisePatternFunction(2)(0.3f, 0.7f);
  NoiseSeed().Seed(2, 0);
  // Same type and position as before, so a difference can come from the seed alone.
  EXPECT_NE(GetNoisePatternFunction(2)(0.3f, 0.7f), before);
}

using NoiseSettingsTest = NoiseTest;

TEST_F(NoiseSettingsTest, Defaults) {
  CNoise noise;
  EXPECT_FLOAT_EQ(noise.GetScaleX(), 0.1f);
  EXPECT_FLOAT_EQ(noise.GetScaleY(), 0.1f);
  EXPECT_EQ(noise.GetAngle(), 0.0f);
  EXPECT_EQ(noise.GetSeed(), 0);
  EXPECT_EQ(noise.GetActive(), 1);
  EXPECT_EQ(noise.GetPanX(), 0.0f);
  EXPECT_EQ(noise.GetPanY(), 0.0f);
  EXPECT_EQ(noise.GetBlendAmount(), 1.0f);
  EXPECT_EQ(noise.GetType(), 4);
  EXPECT_EQ(noise.GetBlendMode(), 0);
  EXPECT_EQ(noise.IsChanged(), 1);
  EXPECT_EQ(noise.GetPatternFunction(), GetNoisePatternFunction(4));
  EXPECT_EQ(noise.GetBlendFunction(), GetNoiseBlendFunction(0));
  const CGradient& ramp = noise.GetRamp();
  EXPECT_EQ(ramp.GetGreyMode(), 1);
  ASSERT_EQ(ramp.GetPointCount(), 2);
  EXPECT_EQ(ramp.GetPoint(0).colour, 0xFF000000u);
  EXPECT_EQ(ramp.GetPoint(1).colour, 0xFFFFFFFFu);
  EXPECT_EQ(ramp.GetPoint(1).position, 1.0f);
}

TEST_F(NoiseSettingsTest, ScalesKeepEachOtherWithinThirtyTimes) {
  CNoise noise;
  // X starts at 0.1 and is pulled up to 100 / 30, about 3.33. Setting X to 1 then limits Y to 30.
  noise.SetScaleY(100.0f);
  noise.SetScaleX(1.0f);
  EXPECT_FLOAT_EQ(noise.GetScaleY(), 30.0f);
  // The upper limit for X is now 0.01 * 30 = 0.3, so X drops from 1.
  noise.SetScaleY(0.01f);
  EXPECT_FLOAT_EQ(noise.GetScaleX(), 0.3f);
  // The allowed range for Y is 0.2 / 30 to 6, about 0.0067 to 6, and 0.01 lies inside it.
  noise.SetScaleX(0.2f);  // within range: the other axis stays
  EXPECT_FLOAT_EQ(noise.GetScaleY(), 0.01f);
  noise.SetScaleX(-3.0f);  // not positive: a thirtieth of it
  EXPECT_FLOAT_EQ(noise.GetScaleY(), -0.1f);
  noise.ClearChanged();
  // Zero takes the non-positive path: X becomes 0 / 30 = 0, replacing the -3 set above.
  noise.SetScaleY(0.0f);
  EXPECT_EQ(noise.GetScaleX(), 0.0f);
  EXPECT_EQ(noise.IsChanged(), 1);
}

TEST_F(NoiseSettingsTest, TypesAndBlendModesSelectTheirFunctions) {
  CNoise noise;
  noise.SetType(17);
  EXPECT_EQ(noise.GetPatternFunction(), GetNoisePatternFunction(17));
  noise.SetType(38);
  // The number is stored even when no pattern exists for it, so GetType can return a value whose
  // pattern pointer is null.
  EXPECT_EQ(noise.GetType(), 38);
  EXPECT_EQ(noise.GetPatternFunction(), nullptr);
  noise.SetBlendMode(10);
  EXPECT_EQ(noise.GetBlendFunction(), nullptr);
  noise.SetBlendMode(9);
  EXPECT_EQ(noise.GetBlendFunction(), GetNoiseBlendFunction(9));
}

TEST_F(NoiseSettingsTest, BlendModeElevenDrawsASecondTypeFromTheSharedSeed) {
  // The expected draw holds for this starting seed alone, so it is set before mode 11 is selected.
  NoiseSeed().Seed(0, 0);
  CNoise noise;
  noise.SetType(13);
  noise.SetBlendMode(11);
  // One step from (0, 0): z = 214013, w = 0x9E3779B9, (z ^ w) & 0xFFFF = 14916,
  // and 14916 * 38 >> 16 = 8.
  EXPECT_EQ(NoiseSeed().z, 214013u);
  EXPECT_EQ(NoiseSeed().w, 0x9E3779B9u);
  // Multiplying a 16-bit draw by 38 and shifting by 16 keeps the type in range: the largest draw,
  // 65535, gives 37.
  EXPECT_EQ(noise.GetSecondType(), 8);
  EXPECT_EQ(noise.GetSecondPatternFunction(), GetNoisePatternFunction(8));
  EXPECT_EQ(noise.GetType(), 13);
  EXPECT_EQ(noise.GetPatternFunction(), GetNoisePatternFunction(13));
  EXPECT_EQ(noise.GetBlendMode(), 11);
  EXPECT_EQ(noise.GetBlendFunction(), nullptr);
}

using NoiseRecordTest = NoiseTest;

// The sub-record tags in the order Write must emit them: scal, angl, actv, pann, blam, type, blnd,
// grad, seed.
constexpr uint32_t kTags[] = {0x7363616C, 0x616E676C, 0x61637476, 0x70616E6E, 0x626C616D,
                              0x74797065, 0x626C6E64, 0x67726164, 0x73656564};

using stream_test::WordAt;
using stream_test::SizeAt;

TEST_F(NoiseRecordTest, WritesTheSubRecordsInOrderWithPatchedSizes) {
  CNoise noise;
  vCMemFile file;
  // With four bytes in front, a size patched at an offset counted from the stream's start would
  // land in the wrong place.
  file.WriteUInt32(0x55555555);  // records need not start at the stream's start
  ASSERT_EQ(noise.Write(&file), kResultSuccess);
  ASSERT_EQ(file.GetLength(), 4 + 200);
  // Patching sizes moves the position back, so Write must return to the end or the next record
  // would overwrite this one.
  EXPECT_EQ(file.GetPosition(), file.GetLength());
  EXPECT_EQ(WordAt(file, 4), CNoise::kRecordTag);
  // Nine sub-record headers of 12 bytes make 108, and the payloads add 80. With the outer 12-byte
  // header the record is 200 bytes long.
  EXPECT_EQ(SizeAt(file, 8), 188u);
  // The ramp's 36 bytes are a 20-byte head, ending in the point count, and two default points of 8
  // bytes each.
  const uint64_t sizes[] = {8, 4, 4, 8, 4, 4, 4, 36, 8};
  int64_t at = 16;
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(WordAt(file, at), kTags[i]);
    EXPECT_EQ(SizeAt(file, at + 4), sizes[i]);
    at += 12 + static_cast<int64_t>(SizeAt(file, at + 4));
  }
  EXPECT_EQ(at, file.GetLength());
}

// Each value differs from its default, so a sub-record lost on the way shows up in the comparison.
// The two scales are within 30 times of each other, so neither setter alters the other axis, and
// the seed needs more than 32 bits.
void Configure(CNoise& noise) {
  noise.SetScaleX(2.5f);
  noise.SetScaleY(3.5f);
  noise.SetAngle(-0.75f);
  noise.SetActive(0);
  noise.SetPan(12.5f, -4.25f);
  noise.SetBlendAmount(0.375f);
  noise.SetType(21);
  noise.SetBlendMode(9);
  noise.SetSeed(-1234567890123LL);
  noise.GetRamp().AddPoint(0xFF336699u, 0.5f);
  noise.GetRamp().SetInterpolation(CGradient::kInterpolationSpline);
}

// Floats are compared exactly, since storing them must not change a bit. The function pointers
// matter because the record holds just the numbers: Read has to select the functions again.
void ExpectSameSettings(const CNoise& a, const CNoise& b) {
  EXPECT_EQ(a.GetScaleX(), b.GetScaleX());
  EXPECT_EQ(a.GetScaleY(), b.GetScaleY());
  EXPECT_EQ(a.GetAngle(), b.GetAngle());
  EXPECT_EQ(a.GetActive(), b.GetActive());
  EXPECT_EQ(a.GetPanX(), b.GetPanX());
  EXPECT_EQ(a.GetPanY(), b.GetPanY());
  EXPECT_EQ(a.GetBlendAmount(), b.GetBlendAmount());
  EXPECT_EQ(a.GetType(), b.GetType());
  EXPECT_EQ(a.GetPatternFunction(), b.GetPatternFunction());
  EXPECT_EQ(a.GetBlendMode(), b.GetBlendMode());
  EXPECT_EQ(a.GetBlendFunction(), b.GetBlendFunction());
  EXPECT_EQ(a.GetSeed(), b.GetSeed());
  const CGradient& ra = a.GetRamp();
  const CGradient& rb = b.GetRamp();
  EXPECT_EQ(ra.GetGreyMode(), rb.GetGreyMode());
  EXPECT_EQ(ra.GetInterpolation(), rb.GetInterpolation());
  // Equal counts are required before the loop, which indexes both ramps. A failure here leaves
  // this helper but not the calling test.
  ASSERT_EQ(ra.GetPointCount(), rb.GetPointCount());
  for (int32_t i = 0; i < ra.GetPointCount(); ++i) {
    EXPECT_EQ(ra.GetPoint(i).colour, rb.GetPoint(i).colour);
    EXPECT_EQ(ra.GetPoint(i).position, rb.GetPoint(i).position);
  }
}

TEST_F(NoiseRecordTest, RoundTrips) {
  for (bool configured : {false, true}) {
    SCOPED_TRACE(configured);
    CNoise original;
    if (configured) Configure(original);
    vCMemFile file;
    ASSERT_EQ(original.Write(&file), kResultSuccess);
    file.WriteUInt32(0xFEEDFACE);  // what follows the record stays unread
    file.Rewind();
    CNoise copy;
    // The constructor sets the changed flag, so it is cleared first to prove that Read sets it.
    copy.ClearChanged();
    ASSERT_EQ(copy.Read(&file), kResultSuccess);
    ExpectSameSettings(copy, original);
    EXPECT_EQ(copy.IsChanged(), 1);
    // Read must stop at the record's end, leaving the four trailing bytes for whoever reads next.
    EXPECT_EQ(file.GetPosition(), file.GetLength() - 4);
  }
}

// A record built chunk by chunk, for records no writer makes.
class RecordBuilder {
 public:
  RecordBuilder() {
    file_.WriteUInt32(CNoise::kRecordTag);
    // A placeholder for the 8-byte outer size, which Finish overwrites at offset 4.
    file_.WriteUInt64(0);
  }
  vCMemFile& file() { return file_; }
  // Patches the outer size (or writes the given one) and rewinds.
  vCMemFile& Finish(int64_t size = -1) {
    // The position is taken as the record's end, so chunks must have been appended up to here
    // without seeking back.
    const int64_t end = file_.GetPosition();
    file_.Seek(4);
    // The size leaves out the 12 bytes of tag and size field. A negative argument means "work it
    // out", so an outer size with the top bit set cannot be passed in this way.
    file_.WriteUInt64(size >= 0 ? static_cast<uint64_t>(size) : static_cast<uint64_t>(end - 12));
    file_.Rewind();
    return file_;
  }

 private:
  vCMemFile file_;
};

TEST_F(NoiseRecordTest, OtherTagsAreRefusedAndUnknownSubRecordsSkipped) {
  {
    vCMemFile file;
    file.WriteUInt32(0x6C676874);  // a light record
    file.WriteUInt64(0);
    file.Rewind();
    CNoise noise;
    EXPECT_EQ(noise.Read(&file), kResultBadParameter);
    EXPECT_EQ(noise.Read(nullptr), kResultBadParameter);
    EXPECT_EQ(noise.Write(nullptr), kResultBadParameter);
  }
  {
    RecordBuilder record;
    const uint8_t filler[100] = {};
    WriteChunkFloat(&record.file(), 0x616E676C, 1.25f);
    // Placed between two known sub-records: the type after it is found only if exactly these 100
    // payload bytes are skipped.
    WriteChunkBytes(&record.file(), 0x7A7A7A7A, filler, 100);
    WriteChunkUInt32(&record.file(), 0x74797065, 27);
    CNoise noise;
    ASSERT_EQ(noise.Read(&record.Finish()), kResultSuccess);
    EXPECT_EQ(noise.GetAngle(), 1.25f);
    EXPECT_EQ(noise.GetType(), 27);
    EXPECT_EQ(noise.GetPatternFunction(), GetNoisePatternFunction(27));
  }
  {
    // A header with nothing after it reads as nothing.
    vCMemFile file;
    file.WriteUInt32(CNoise::kRecordTag);
    // The size promises 188 bytes that are not there, yet Read succeeds and the defaults stay.
    file.WriteUInt64(188);
    file.Rewind();
    CNoise noise;
    EXPECT_EQ(noise.Read(&file), kResultSuccess);
    EXPECT_EQ(noise.GetType(), 4);
  }
}

TEST_F(NoiseRecordTest, DamagedRecordsAreRefused) {
  {
    // A sub-record too short for its value: the values before it stay.
    RecordBuilder record;
    WriteChunkFloat(&record.file(), 0x616E676C, 1.25f);
    // Four payload bytes where eight are needed; X must not be taken over from the half that is
    // present.
    WriteChunkFloat(&record.file(), 0x7363616C, 9.0f);  // scal needs two floats
    WriteChunkUInt32(&record.file(), 0x74797065, 27);
    CNoise noise;
    EXPECT_EQ(noise.Read(&record.Finish()), kResultFileReadWriteError);
    EXPECT_EQ(noise.GetAngle(), 1.25f);
    EXPECT_FLOAT_EQ(noise.GetScaleX(), 0.1f);
    // The type sub-record is well formed but follows the damage, so 4 shows that reading stopped
    // at the first failure.
    EXPECT_EQ(noise.GetType(), 4);
  }
  {
    // A sub-record size that would run past the record, or wrap an offset round.
    for (uint64_t size : {uint64_t{1000}, ~uint64_t{0} - 11, ~uint64_t{0}}) {
      SCOPED_TRACE(size);
      RecordBuilder record;
      WriteChunkFloat(&record.file(), 0x616E676C, 1.25f);
      record.file().WriteUInt32(0x74797065);
      // The two huge sizes wrap when the 12-byte header is added in 64 bits: 2^64 - 12 becomes 0
      // and 2^64 - 1 becomes 11, both of which would pass a simple end check.
      record.file().WriteUInt64(size);
      record.file().WriteUInt32(27);
      CNoise noise;
      EXPECT_EQ(noise.Read(&record.Finish()), kResultFileReadWriteError);
      EXPECT_EQ(noise.GetType(), 4);
    }
  }
  {
    // An outer size beyond the stream, or beyond the signed range.
    for (int64_t size : {int64_t{5000}, int64_t{-1}}) {
      RecordBuilder record;
      WriteChunkFloat(&record.file(), 0x616E676C, 1.25f);
      WriteChunkFloat(&record.file(), 0x626C616D, 0.5f);
      vCMemFile& file = record.Finish();
      // The outer size is overwritten by hand after Finish, because Finish would replace -1 with
      // the computed size. As unsigned, -1 is 2^64 - 1.
      file.Seek(4);
      file.WriteUInt64(static_cast<uint64_t>(size));
      file.Rewind();
      CNoise noise;
      EXPECT_EQ(noise.Read(&file), kResultFileReadWriteError);
    }
  }
  {
    // A ramp whose point count reaches beyond its own sub-record.
    RecordBuilder record;
    vCMemFile& file = record.file();
    file.WriteUInt32(0x67726164);
    file.WriteUInt64(20);
    file.WriteUInt32(0x67726164);
    file.WriteInt32(1);
    file.WriteUInt32(0);
    file.WriteUInt32(0);
    // The count claims 0x10000000 points of 8 bytes, 2^31 bytes in all and one more than int32_t
    // can hold, while the 20-byte sub-record has no room for even one.
    file.WriteUInt32(0x10000000);
    // These put real bytes behind the ramp, so a ramp reader that overran its sub-record would
    // find data instead of the stream's end.
    WriteChunkFloatPair(&file, 0x70616E6E, 1.0f, 2.0f);
    WriteChunkFloatPair(&file, 0x70616E6E, 3.0f, 4.0f);
    CNoise noise;
    EXPECT_EQ(noise.Read(&record.Finish()), kResultFileReadWriteError);
    // The ramp keeps its two default points, and the pan stays 0 because reading stops before the
    // sub-records that follow.
    EXPECT_EQ(noise.GetRamp().GetPointCount(), 2);
    EXPECT_EQ(noise.GetPanX(), 0.0f);
  }
}

}  // namespace
