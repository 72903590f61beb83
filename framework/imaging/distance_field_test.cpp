/*
 * Runs the distance-field passes over synthetic masks and compares the finished halves with
 * hand-worked numbers, a brute-force search or the single-threaded result. A field is built from a
 * mask function, goes through the passes in their fixed order and is read back as packed words.
 * The passes consume the mask, so each run to be compared starts from a field of its own. The
 * banded forms are steered through global worker settings, which have to be set before a pass is
 * called and are put back after each test.
 */
#include "framework/imaging/distance_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/core/job_group.h"
#include "framework/imaging/image.h"
#include "platform/work_pool.h"

namespace {

// What a half holds when its pass found no distance in the whole field.
constexpr uint32_t kNone = 0xFFFF;

// A field whose high halves hold mask(x, y) and whose low halves are 0.
struct Field {
  CImage image;
  Field(int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& mask)
      : image(width, height) {
    CImNav nav(&image);
    for (int32_t y = 0; y < height; ++y) {
      // The shift leaves the low half 0, which the column crossings need as "no seed"; mask values
      // must fit in 16 bits.
      for (int32_t x = 0; x < width; ++x) nav.GetRow(y)[x] = mask(x, y) << 16;
    }
  }
  uint32_t At(int32_t x, int32_t y) {
    CImNav nav(&image);
    return nav.GetRow(y)[x];
  }
  uint32_t Low(int32_t x, int32_t y) { return At(x, y) & 0xFFFF; }
  uint32_t High(int32_t x, int32_t y) { return At(x, y) >> 16; }
  // Copies the pixels row by row through the navigator, so two fields compare equal by their
  // pixels alone, and a snapshot outlives the next pass.
  std::vector<uint32_t> Words() {
    CImNav nav(&image);
    std::vector<uint32_t> words;
    for (int32_t y = 0; y < nav.GetHeight(); ++y) words.insert(words.end(), nav.GetRow(y), nav.GetRow(y) + nav.GetWidth());
    return words;
  }
};

// The order is binding: MarkRowCrossings clears the mask out of the high halves, so
// MarkColumnCrossings has to read it first.
void RunPasses(Field& field, int32_t threshold) {
  CImNav nav(&field.image);
  MarkColumnCrossings(&nav, threshold);
  DistanceAlongRows(&nav);
  MarkRowCrossings(&nav, threshold);
  DistanceAlongColumns(&nav);
}

void RunPassesMT(Field& field, int32_t threshold) {
  CImNav nav(&field.image);
  MarkColumnCrossingsMT(&nav, threshold);
  DistanceAlongRowsMT(&nav);
  MarkRowCrossingsMT(&nav, threshold);
  DistanceAlongColumnsMT(&nav);
}

// Rounded sixteenths of a pixel, as the field holds them.
uint32_t Sixteenths(double pixels) { return static_cast<uint32_t>(std::lrint(pixels * 16.0)); }

// Soft blobs and a few hard edges: crossings at all sub-pixel offsets, contour
// pixels exactly at the threshold, and lines that cross nothing.
uint32_t BlobMask(int32_t x, int32_t y) {
  // The sum lies within -1.3 to 1.3, so the scaled value runs from 0 to 1.3 times 65535 and the
  // clamp flattens everything above a = 0.7. Threshold 0x7FFF is crossed near a = -0.3.
  const double a = std::sin(x * 0.11) * std::cos(y * 0.07) + 0.3 * std::sin((x + 2 * y) * 0.05);
  // Tested before the zero area, so column 5 keeps its contour pixels all the way down.
  if (x % 37 == 5) return 0x7FFF;
  if (y > 120 && x < 30) return 0;
  return static_cast<uint32_t>(std::clamp((a + 1.3) * 0.5 * 65535.0, 0.0, 65535.0));
}

class DistanceFieldTest : public ::testing::Test {
 protected:
  // The settings are globals and would otherwise carry over into the next test.
  void TearDown() override {
    MultithreadingEnabled = 1;
    WorkerCount = 1;
    plat::SetWorkPoolThreadCount(0);
  }
};

TEST_F(DistanceFieldTest, PixelAtTheThresholdGivesEuclideanDistancesInBothHalves) {
  // The one contour pixel seeds column 3 with 0xFFFF, and spreading takes off 16 a row. Row 0 then
  // has a single seed with offset 32, so pixel (0, 0) gets sqrt(48 * 48 + 32 * 32) = 57.7, stored
  // as 58.
  Field field(7, 6, [](int32_t x, int32_t y) { return x == 3 && y == 2 ? 1u : 0u; });
  RunPasses(field, 1);
  for (int32_t y = 0; y < 6; ++y) {
    for (int32_t x = 0; x < 7; ++x) {
      const uint32_t expected = Sixteenths(std::hypot(x - 3, y - 2));
      EXPECT_EQ(field.Low(x, y), expected) << x << "," << y;
      EXPECT_EQ(field.High(x, y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(field.Low(2, 2), 16u);
  EXPECT_EQ(field.High(4, 2), 16u);
}

TEST_F(DistanceFieldTest, VerticalEdgeLiesHalfWayAndIsSeenOnlyByTheHighHalf) {
  Field field(6, 4, [](int32_t x, int32_t) { return x < 3 ? 0u : 2u; });
  RunPasses(field, 1);
  // Between 0 and 2 the crossing is at (1 - 0) * 16 / 2 = 8, which seeds pixels 2 and 3 alike;
  // each further pixel adds 16. No vertical pair crosses, so the low halves are filled with
  // 0xFFFF.
  const uint32_t expected[6] = {40, 24, 8, 8, 24, 40};
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      EXPECT_EQ(field.High(x, y), expected[x]) << x << "," << y;
      EXPECT_EQ(field.Low(x, y), kNone) << x << "," << y;
    }
  }
}

TEST_F(DistanceFieldTest, ThinLineKeepsTheNearerOfItsTwoCrossings) {
  // Threshold 3 between 0 and 4 lies 3/4 of the way up, between 4 and 2 half
  // way down: the line pixel is 4/16 from one crossing and 8/16 from the other.
  Field field(3, 6, [](int32_t, int32_t y) { return y == 2 ? 4u : y == 3 ? 2u : 0u; });
  CImNav nav(&field.image);
  MarkColumnCrossings(&nav, 3);
  // Rows 1 and 2 cross at e = 3 * 16 / 4 = 12, leaving 16 - 12 = 4 for row 2. The pair below
  // offers row 2 only 8, and RaiseHalf keeps the larger half, meaning the nearer crossing.
  EXPECT_EQ(field.Low(1, 1), 0xFFFFu - 12);
  EXPECT_EQ(field.Low(1, 2), 0xFFFFu - 4);
  EXPECT_EQ(field.Low(1, 3), 0xFFFFu - 8);
  EXPECT_EQ(field.Low(1, 5), 0xFFFFu - 8 - 2 * 16);
  DistanceAlongRows(&nav);
  // Every pixel of a row has the same seed here, so the distance is the seed's own offset.
  const uint32_t expected[6] = {28, 12, 4, 8, 24, 40};
  for (int32_t y = 0; y < 6; ++y) EXPECT_EQ(field.Low(1, y), expected[y]) << y;
}

TEST_F(DistanceFieldTest, MaskThatCrossesNothingLeavesNoDistanceAnywhere) {
  for (const uint32_t level : {0u, 5u, 0xFFFFu}) {
    // None of the levels equals the threshold, so no line gets a seed. With 20 columns and 18 rows
    // both directions have enough lines to be banded, and the fill has to wait for the result of
    // all bands.
    Field single(20, 18, [&](int32_t, int32_t) { return level; });
    RunPasses(single, 1);
    WorkerCount = 4;
    Field banded(20, 18, [&](int32_t, int32_t) { return level; });
    RunPassesMT(banded, 1);
    WorkerCount = 1;
    for (const uint32_t word : single.Words()) ASSERT_EQ(word, 0xFFFFFFFFu) << level;
    EXPECT_EQ(banded.Words(), single.Words()) << level;
  }
}

TEST_F(DistanceFieldTest, FieldsOverTheSizeLimitAreLeftUnchanged) {
  using PassFunction = void (*)(CImNav*);
  const PassFunction passes[] = {
      [](CImNav* n) { MarkColumnCrossings(n, 1); }, [](CImNav* n) { MarkColumnCrossingsMT(n, 1); },
      [](CImNav* n) { MarkRowCrossings(n, 1); },    [](CImNav* n) { MarkRowCrossingsMT(n, 1); },
      DistanceAlongRows,                            DistanceAlongRowsMT,
      DistanceAlongColumns,                         DistanceAlongColumnsMT,
  };
  WorkerCount = 4;
  // One side over the limit must stop all passes, including those whose own lines are just 20
  // pixels long.
  for (const auto& size : {std::pair{2049, 20}, std::pair{20, 2049}}) {
    // A checkerboard of contour pixels and seeds, which every pass would change.
    Field field(size.first, size.second, [](int32_t x, int32_t y) { return (x + y) % 2 == 0 ? 1u : 0u; });
    {
      CImNav nav(&field.image);
      // Puts a seed into the low half of every row, so the distance along rows has something to
      // work on as well.
      for (int32_t y = 0; y < nav.GetHeight(); ++y) nav.GetRow(y)[0] |= 0x100;
    }
    const std::vector<uint32_t> before = field.Words();
    for (const PassFunction pass : passes) {
      CImNav nav(&field.image);
      pass(&nav);
    }
    EXPECT_EQ(field.Words(), before) << size.first << "x" << size.second;
  }
}

// Counts the distances of one half that equal the nearest of their line's
// seeds; fails at the first that is off by more than 2, which truncated
// boundaries may cause by picking a seed that rounds a little further off.
int32_t CheckAgainstNearestSeeds(Field& field, const std::vector<uint32_t>& seeds, int32_t width, int32_t height,
                                 bool alongRows) {
  const int32_t shift = alongRows ? 0 : 16;
  const int32_t length = alongRows ? width : height;
  int32_t exact = 0;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const int32_t at = alongRows ? x : y;
      // Larger than any distance possible here, yet small enough for the conversion to int32_t
      // below; it remains only if the line has no seed.
      double nearest = 1e9;
      for (int32_t s = 0; s < length; ++s) {
        const uint32_t word = alongRows ? seeds[y * width + s] : seeds[s * width + x];
        const uint32_t half = (word >> shift) & 0xFFFF;
        // Tries every seed of the line, with no envelope involved: a seed two pixels away with
        // offset 8 gives hypot(32, 8) = 32.98, so 33 is wanted.
        if (half != 0) nearest = std::min(nearest, std::hypot(16.0 * (at - s), 0xFFFF - half));
      }
      EXPECT_LT(nearest, 1e9);
      const auto want = static_cast<int32_t>(std::lrint(nearest));
      const auto got = static_cast<int32_t>((field.At(x, y) >> shift) & 0xFFFF);
      if (std::abs(got - want) > 2) {
        ADD_FAILURE() << (alongRows ? "row " : "column ") << x << "," << y << ": " << got << " for " << want;
        return exact;
      }
      exact += got == want ? 1 : 0;
    }
  }
  return exact;
}

TEST_F(DistanceFieldTest, DistancesMatchTheNearestSeedOfEachLine) {
  constexpr int32_t kWidth = 150;
  constexpr int32_t kHeight = 130;
  // The mask's columns of 0x7FFF lie on the contour, so every row holds a seed after the first
  // pass and every column after the third.
  Field field(kWidth, kHeight, BlobMask);
  CImNav nav(&field.image);
  MarkColumnCrossings(&nav, 0x7FFF);
  // The distance pass overwrites the seeds in place, so they must be copied before it runs.
  const std::vector<uint32_t> columnSeeds = field.Words();
  DistanceAlongRows(&nav);
  EXPECT_GT(CheckAgainstNearestSeeds(field, columnSeeds, kWidth, kHeight, true), kWidth * kHeight * 99 / 100);
  MarkRowCrossings(&nav, 0x7FFF);
  const std::vector<uint32_t> rowSeeds = field.Words();
  DistanceAlongColumns(&nav);
  EXPECT_GT(CheckAgainstNearestSeeds(field, rowSeeds, kWidth, kHeight, false), kWidth * kHeight * 99 / 100);
}

TEST_F(DistanceFieldTest, BandsGiveTheSingleThreadedFieldForAnyWorkerCount) {
  const struct {
    int32_t width, height, threshold;
  } shapes[] = {{203, 157, 0x7FFF}, {203, 157, 1}, {16, 300, 0x7FFF}, {300, 15, 0x7FFF}, {17, 17, 0x7FFF}};
  for (const auto& shape : shapes) {
    Field single(shape.width, shape.height, BlobMask);
    RunPasses(single, shape.threshold);
    const std::vector<uint32_t> expected = single.Words();
    for (int32_t workers = 1; workers <= 16; ++workers) {
      WorkerCount = workers;
      ASSERT_TRUE(plat::SetWorkPoolThreadCount(workers));
      Field banded(shape.width, shape.height, BlobMask);
      RunPassesMT(banded, shape.threshold);
      ASSERT_EQ(banded.Words(), expected) << shape.width << "x" << shape.height << " workers " << workers;
    }
  }
}

TEST_F(DistanceFieldTest, BandedPassesRunInlineWithMultithreadingOff) {
  Field single(64, 48, BlobMask);
  RunPasses(single, 0x7FFF);
  MultithreadingEnabled = 0;
  // Eight workers and a field large enough for bands leave the switch above as the sole reason to
  // run inline.
  WorkerCount = 8;
  Field banded(64, 48, BlobMask);
  RunPassesMT(banded, 0x7FFF);
  EXPECT_EQ(banded.Words(), single.Words());
}

TEST_F(DistanceFieldTest, NavigatorOverPartOfAnImageKeepsToItsArea) {
  // Never goes through a pass; it keeps the starting words that pixels outside the area must still
  // have.
  Field whole(40, 30, BlobMask);
  Field part(40, 30, BlobMask);
  // Right and bottom are exclusive, which makes the area 32 by 26.
  const Rect area{5, 3, 37, 29};
  {
    CImNav nav(&part.image, &area);
    WorkerCount = 3;
    MarkColumnCrossingsMT(&nav, 0x7FFF);
    DistanceAlongRowsMT(&nav);
    MarkRowCrossingsMT(&nav, 0x7FFF);
    DistanceAlongColumnsMT(&nav);
  }
  // Same mask shifted by the area's corner. Equality shows that the area's border acts as the
  // field's edge, with no crossing or seed taken from the pixels beyond it.
  Field alone(32, 26, [](int32_t x, int32_t y) { return BlobMask(x + 5, y + 3); });
  RunPasses(alone, 0x7FFF);
  for (int32_t y = 0; y < 30; ++y) {
    for (int32_t x = 0; x < 40; ++x) {
      const bool inside = x >= 5 && x < 37 && y >= 3 && y < 29;
      ASSERT_EQ(part.At(x, y), inside ? alone.At(x - 5, y - 3) : whole.At(x, y)) << x << "," << y;
    }
  }
}

}  // namespace
