#include "framework/imaging/blur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "framework/core/job_group.h"
#include "framework/imaging/row_targets_test_support.h"
#include "platform/work_pool.h"

namespace {

using Samples = std::vector<uint32_t>;

// The line filter written out plainly: every stage reads a copy of the line
// as it was before the stage, and the ends repeat the line's original first
// and last values.
Samples ReferenceLine(Samples x, uint64_t top, uint32_t weight, uint32_t rounding) {
  const auto n = static_cast<int64_t>(x.size());
  if (n == 0) return x;
  while (top > static_cast<uint64_t>(n)) {
    top /= 2;
    weight = 65536;
  }
  const uint32_t first = x.front();
  const uint32_t last = x.back();
  auto at = [&](const Samples& v, int64_t i) { return i < 0 ? first : i >= n ? last : v[i]; };
  const uint32_t w = weight >> 2;
  Samples before = x;
  for (int64_t i = 0; i < n; ++i) {
    const auto s = static_cast<int64_t>(top);
    x[i] = (w * (at(before, i - s) + at(before, i + s)) + (65536 - 2 * w) * before[i]) >> 16;
  }
  for (int64_t s = static_cast<int64_t>(top) / 2; s >= 1; s /= 2) {
    before = x;
    for (int64_t i = 0; i < n; ++i) x[i] = (at(before, i - s) + 2 * before[i] + at(before, i + s) + rounding) >> 2;
  }
  return x;
}

// One lane of a width x height area, rows first.
Samples ReferenceArea(Samples lane, int width, int height, uint64_t top, uint32_t weight) {
  for (int y = 0; y < height; ++y) {
    Samples row(lane.begin() + y * width, lane.begin() + (y + 1) * width);
    row = ReferenceLine(row, top, weight, 2);
    std::copy(row.begin(), row.end(), lane.begin() + y * width);
  }
  for (int x = 0; x < width; ++x) {
    Samples column(height);
    for (int y = 0; y < height; ++y) column[y] = lane[y * width + x];
    column = ReferenceLine(column, top, weight, 0);
    for (int y = 0; y < height; ++y) lane[y * width + x] = column[y];
  }
  return lane;
}

struct Spacing {
  uint64_t top;
  uint32_t weight;
};

// The radius-to-level rule, for radii whose spacing is not tabled by hand.
Spacing ReferenceSpacing(float radius) {
  const float r = radius >= 1.0f ? radius : 0.5f * radius + 0.5f;
  const float level = static_cast<float>(std::log(static_cast<double>(r))) / 0.6931472f + 1.0f;
  if (level >= 63.0f) return {uint64_t{1} << 63, 65536};
  const auto whole = static_cast<int>(level);
  return {uint64_t{1} << whole, static_cast<uint32_t>((level - static_cast<float>(whole)) * 65536.0)};
}

uint32_t NextRandom(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state;
}

void FillRandom(CImage16& image, uint32_t seed) {
  auto* p = reinterpret_cast<uint16_t*>(image.GetPixels());
  for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i) p[i] = static_cast<uint16_t>(NextRandom(seed) >> 16);
}

void FillRandom(CImage& image, uint32_t seed) {
  auto* p = reinterpret_cast<uint32_t*>(image.GetPixels());
  for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i) p[i] = NextRandom(seed);
}

Samples Lane16(const CImage16& image) {
  const auto* p = reinterpret_cast<const uint16_t*>(image.GetPixels());
  return Samples(p, p + image.GetWidth() * image.GetHeight());
}

// The low (shift 0) or high (shift 16) halves of an image's pixels.
Samples Lane32(const CImage& image, int shift) {
  const auto* p = reinterpret_cast<const uint32_t*>(image.GetPixels());
  Samples lane(static_cast<size_t>(image.GetWidth()) * image.GetHeight());
  for (size_t i = 0; i < lane.size(); ++i) lane[i] = (p[i] >> shift) & 0xFFFF;
  return lane;
}

std::vector<uint32_t> Words(const CImage& image) {
  const auto* p = reinterpret_cast<const uint32_t*>(image.GetPixels());
  return std::vector<uint32_t>(p, p + image.GetWidth() * image.GetHeight());
}

class BlurTest : public ::testing::Test {
 protected:
  void TearDown() override {
    MultithreadingEnabled = 1;
    WorkerCount = 1;
    plat::SetWorkPoolThreadCount(0);
  }
};

}  // namespace

// Small lines worked out by hand. A 1-pixel-high image is a single row (its
// columns have one sample and stay as they are); a 1-pixel-wide image is a
// single column.
TEST_F(BlurTest, HandWorkedLines) {
  struct Case {
    const char* what;
    bool column;
    float radius;
    Samples in;
    Samples out;
  };
  const Case cases[] = {
      {"radius 1, row: [1 2 1]/4 rounded", false, 1.0f, {0, 0, 1002, 0, 0}, {0, 251, 501, 251, 0}},
      {"radius 1, column: [1 2 1]/4 truncated", true, 1.0f, {0, 0, 1002, 0, 0}, {0, 250, 501, 250, 0}},
      {"radius 0.5: one weighted stage 9584/46368/9584", false, 0.5f, {0, 0, 65535, 0, 0},
       {0, 9583, 46367, 9583, 0}},
      {"radius 0.5, column", true, 0.5f, {0, 0, 65535, 0, 0}, {0, 9583, 46367, 9583, 0}},
      // Spacing 2 then 1; the second stage still sees 800 before the start.
      {"ends repeat the values from before the pass", false, 2.0f, {800, 0, 0, 0, 0, 0, 0, 0},
       {550, 300, 150, 50, 0, 0, 0, 0}},
      // Spacing 4 is halved to 2 and the weighted stage becomes a truncated [1 2 1]/4.
      {"line shorter than the spacing", false, 3.0f, {0, 1001, 0}, {125, 250, 125}},
      {"one sample", false, 50.0f, {4321}, {4321}},
      {"one sample, tiny radius", true, 0.25f, {65535}, {65535}},
  };
  ForEachRowTarget([&] {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto n = static_cast<int32_t>(c.in.size());
    CImage16 image(c.column ? 1 : n, c.column ? n : 1);
    auto* p = reinterpret_cast<uint16_t*>(image.GetPixels());
    for (int32_t i = 0; i < n; ++i) p[i] = static_cast<uint16_t>(c.in[i]);
    ASSERT_EQ(BlurImage16(&image, c.radius), 1);
    EXPECT_EQ(Lane16(image), c.out);
  }
  });
}

// The whole filter against the plain rule on random samples, for the tabled
// radius examples and for radii well past the area's size.
TEST_F(BlurTest, MatchesTheRuleAtEveryRadius) {
  struct Case {
    float radius;
    Spacing spacing;
  };
  const Case tabled[] = {
      {0.5f, {1, 38336}}, {1.0f, {2, 0}}, {2.0f, {4, 0}}, {3.0f, {4, 38336}}, {5.0f, {8, 21097}},
  };
  std::vector<Case> cases(std::begin(tabled), std::end(tabled));
  for (float r : {1e-6f, 0.01f, 0.999f, 1.5f, 7.3f, 16.0f, 50.0f, 1000.0f, 1e30f})
    cases.push_back({r, ReferenceSpacing(r)});
  cases.push_back({std::numeric_limits<float>::infinity(), {uint64_t{1} << 63, 65536}});

  // Widths and heights past one vector of every form, with columns left over
  // (the vector forms walk columns in groups of eight vectors, then two, then
  // one: 300 takes each size of group in some form).
  ForEachRowTarget([&] {
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "radius " << c.radius);
    for (const auto& [width, height] : {std::pair{37, 29}, std::pair{3, 70}, std::pair{70, 2}, std::pair{101, 40}, std::pair{300, 23}}) {
      CImage16 image(width, height);
      FillRandom(image, 17);
      // Some rows of one value, which the vector forms pass over.
      auto* samples = reinterpret_cast<uint16_t*>(image.GetPixels());
      for (int y = 1; y < height; y += 3) std::fill_n(samples + y * width, width, uint16_t{0x1234});
      const Samples expected = ReferenceArea(Lane16(image), width, height, c.spacing.top, c.spacing.weight);
      ASSERT_EQ(BlurImage16(&image, c.radius), 1);
      EXPECT_EQ(Lane16(image), expected) << width << " x " << height;
    }
  }
  });
}

TEST_F(BlurTest, ConstantAreasStayConstant) {
  ForEachRowTarget([] {
  for (float radius : {0.3f, 1.0f, 6.5f, 300.0f}) {
    SCOPED_TRACE(testing::Message() << "radius " << radius);
    CImage16 grey(23, 19);
    CImNav16(&grey).Fill(0xFFFF);
    ASSERT_EQ(BlurImage16(&grey, radius), 1);
    EXPECT_EQ(Lane16(grey), Samples(23 * 19, 0xFFFF));

    CImage pairs(23, 19);
    CImNav nav(&pairs);
    nav.Fill(0xFFFF1234u);
    ASSERT_EQ(BlurNav32Both(&nav, radius), 1);
    EXPECT_EQ(Words(pairs), std::vector<uint32_t>(23 * 19, 0xFFFF1234u));
  }
  });
}

// Each half of a 32-bit pixel is a lane of its own; the half not blurred
// keeps every bit.
TEST_F(BlurTest, HalvesOfThirtyTwoBitPixels) {
  // Vectors of 8 and 16 pixels in groups of eight, two and one, with some
  // left over.
  const int width = 173;
  const int height = 22;
  CImage original(width, height);
  FillRandom(original, 5);
  const float radius = 4.2f;
  const Spacing spacing = ReferenceSpacing(radius);
  const Samples low = Lane32(original, 0);
  const Samples high = Lane32(original, 16);
  const Samples lowBlurred = ReferenceArea(low, width, height, spacing.top, spacing.weight);
  const Samples highBlurred = ReferenceArea(high, width, height, spacing.top, spacing.weight);

  struct Case {
    const char* what;
    int32_t (*blur)(CImage*, float);
    const Samples& low;
    const Samples& high;
  };
  const Case cases[] = {
      {"low half", [](CImage* image, float r) { return BlurImage32(image, r, 0); }, lowBlurred, high},
      {"high half", [](CImage* image, float r) { return BlurImage32(image, r, 1); }, low, highBlurred},
      {"both halves",
       [](CImage* image, float r) {
         CImNav nav(image);
         return BlurNav32Both(&nav, r);
       },
       lowBlurred, highBlurred},
  };
  ForEachRowTarget([&] {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CImage image(width, height);
    std::copy_n(original.GetPixels(), width * height * 4, image.GetPixels());
    ASSERT_EQ(c.blur(&image, radius), 1);
    EXPECT_EQ(Lane32(image, 0), c.low);
    EXPECT_EQ(Lane32(image, 16), c.high);
  }
  });
}

// The edges of a line are those of the navigated area, and nothing outside it
// is read or written.
TEST_F(BlurTest, OnlyTheNavigatedAreaIsBlurred) {
  ForEachRowTarget([] {
  // The widest area takes the vector forms' widest groups of columns.
  constexpr int kImageWidth = 300;
  for (const Rect& area : {Rect{5, 7, 26, 22}, Rect{3, 2, 77, 29}, Rect{3, 2, 297, 29}}) {
    CImage16 image(kImageWidth, 30);
    FillRandom(image, 99);
    const Samples before = Lane16(image);
    const int w = area.Width();
    const int h = area.Height();
    Samples inside;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) inside.push_back(before[y * kImageWidth + x]);
    const Spacing spacing = ReferenceSpacing(9.0f);
    const Samples blurred = ReferenceArea(inside, w, h, spacing.top, spacing.weight);

    CImNav16 nav(&image, &area);
    ASSERT_EQ(BlurNav16(&nav, 9.0f), 1);
    const Samples after = Lane16(image);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < kImageWidth; ++x) {
        const bool in = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
        const uint32_t expected = in ? blurred[(y - area.top) * w + (x - area.left)] : before[y * kImageWidth + x];
        ASSERT_EQ(after[y * kImageWidth + x], expected) << x << ", " << y;
      }
    }
  }
  });
}

// Banded passes on any number of workers give the pixels of the calling
// thread, and the band records show that the work was split: as many bands
// as min(2W + 1, 16), the last pass covering the columns in order.
template <class Image, class Nav>
class BandCheck {
 public:
  using Blur = int32_t (*)(Nav*, float);

  // The pixels of the calling thread, from a clear switch.
  BandCheck(const char* what, Blur blur) : what_(what), blur_(blur), original_(270, 260) {
    FillRandom(original_, 3);
    bytes_ = static_cast<size_t>(original_.GetRowBytes()) * 260;
    MultithreadingEnabled = 0;
    WorkerCount = 8;
    for (float radius : kRadii) {
      Image single(270, 260);
      std::copy_n(original_.GetPixels(), bytes_, single.GetPixels());
      Nav nav(&single, &kArea);
      EXPECT_EQ(blur_(&nav, radius), 1);
      expected_.emplace_back(single.GetPixels(), single.GetPixels() + bytes_);
      EXPECT_FALSE(std::equal(expected_.back().begin(), expected_.back().end(), original_.GetPixels()));
    }
    MultithreadingEnabled = 1;
  }

  void Check(int32_t workers) {
    for (size_t r = 0; r < std::size(kRadii); ++r) {
      SCOPED_TRACE(testing::Message() << what_ << ", " << workers << " workers, radius " << kRadii[r]);
      ASSERT_EQ(g_blurJobRecords.SetCount(0), kResultSuccess);
      Image image(270, 260);
      std::copy_n(original_.GetPixels(), bytes_, image.GetPixels());
      {
        Nav nav(&image, &kArea);
        ASSERT_EQ(blur_(&nav, kRadii[r]), 1);
      }
      EXPECT_TRUE(std::equal(expected_[r].begin(), expected_[r].end(), image.GetPixels()));
      if (workers == 1) {
        EXPECT_EQ(g_blurJobRecords.count, 0);
        continue;
      }
      ASSERT_EQ(g_blurJobRecords.count, std::min(2 * workers + 1, 16));
      int32_t columns = 0;
      for (int32_t i = 0; i < g_blurJobRecords.count && columns < kArea.Width(); ++i) {
        const BlurJobRecord& band = g_blurJobRecords.data[i];
        EXPECT_EQ(band.direction, 0);
        EXPECT_EQ(band.firstLine, columns);
        columns += band.lineCount;
      }
      EXPECT_EQ(columns, kArea.Width());
    }
  }

 private:
  // 261 x 255: at least twice 16 workers both ways, and enough cells for bands.
  static constexpr Rect kArea{3, 2, 264, 257};
  static constexpr float kRadii[] = {0.7f, 5.0f, 200.0f};

  const char* what_;
  Blur blur_;
  Image original_;
  size_t bytes_ = 0;
  std::vector<std::vector<uint8_t>> expected_;
};

TEST_F(BlurTest, BandsOnAnyWorkerCountGiveTheSamePixels) {
  BandCheck<CImage16, CImNav16> samples("16-bit", BlurNav16);
  BandCheck<CImage, CImNav> low("low half", [](CImNav* nav, float r) { return BlurNav32(nav, r, 0); });
  BandCheck<CImage, CImNav> high("high half", [](CImNav* nav, float r) { return BlurNav32(nav, r, 1); });
  BandCheck<CImage, CImNav> both("both halves", BlurNav32Both);
  for (int32_t workers = 1; workers <= 16; ++workers) {
    WorkerCount = workers;
    ASSERT_TRUE(plat::SetWorkPoolThreadCount(workers));
    samples.Check(workers);
    low.Check(workers);
    high.Check(workers);
    both.Check(workers);
  }
}

// Small areas (thin ones, or fewer cells than bands pay for) and a clear
// switch keep the work on the calling thread; the band records are then left
// alone.
TEST_F(BlurTest, WhenTheWorkIsSplit) {
  struct Case {
    int32_t multithreading;
    int32_t workers;
    int32_t width;
    int32_t height;
    int32_t bands;  // 0: not split
  };
  const Case cases[] = {
      {1, 4, 8, 8192, 9},   {1, 4, 7, 9400, 0},   {1, 4, 9400, 7, 0},   {1, 8, 15, 4400, 0},
      {1, 8, 4400, 15, 0},  {1, 8, 16, 4096, 16}, {1, 2, 8, 8192, 5},   {1, 2, 7, 100, 0},
      {0, 8, 300, 300, 0},  {1, 1, 300, 300, 0},  {1, 64, 256, 256, 16}, {1, 4, 256, 256, 9},
      {1, 4, 256, 255, 0},  {1, 4, 8, 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "multithreading " << c.multithreading << ", " << c.workers << " workers, "
                                    << c.width << " x " << c.height);
    MultithreadingEnabled = c.multithreading;
    WorkerCount = c.workers;
    ASSERT_TRUE(plat::SetWorkPoolThreadCount(std::min(c.workers, 16)));
    ASSERT_EQ(g_blurJobRecords.SetCount(0), kResultSuccess);
    CImage16 image(c.width, c.height);
    FillRandom(image, 8);
    const Spacing spacing = ReferenceSpacing(2.5f);
    const Samples expected = ReferenceArea(Lane16(image), c.width, c.height, spacing.top, spacing.weight);
    ASSERT_EQ(BlurImage16(&image, 2.5f), 1);
    EXPECT_EQ(Lane16(image), expected);
    EXPECT_EQ(g_blurJobRecords.count, c.bands);
  }
}

// The rows and the columns on their own make the whole blur, and a pixel
// further than the reach from a line's ends gets the same value from any
// stretch of the line that holds its reach on both sides.
TEST_F(BlurTest, ThePassesOnTheirOwnAndTheReachOfAPixel) {
  CImage16 whole(61, 47);
  FillRandom(whole, 11);
  CImage16 split(61, 47);
  std::copy_n(whole.GetPixels(), 61 * 47 * 2, split.GetPixels());
  ASSERT_EQ(BlurImage16(&whole, 7.0f), 1);
  CImNav16 nav(&split);
  ASSERT_EQ(BlurNav16Rows(&nav, 7.0f), 1);
  ASSERT_EQ(BlurNav16Columns(&nav, 7.0f), 1);
  EXPECT_EQ(Lane16(split), Lane16(whole));

  EXPECT_EQ(BlurReach(0.0f), 0);
  EXPECT_EQ(BlurReach(1.0f), 3);  // spacings 2 and 1
  EXPECT_EQ(BlurReach(7.0f), 15);
  constexpr int32_t kLength = 400;
  for (float radius : {0.4f, 2.5f, 7.0f, 40.0f}) {
    SCOPED_TRACE(testing::Message() << "radius " << radius);
    const int32_t reach = BlurReach(radius);
    CImage16 line(kLength, 1);
    FillRandom(line, 5);
    const Samples before = Lane16(line);
    ASSERT_EQ(BlurImage16(&line, radius), 1);
    const Samples blurred = Lane16(line);
    // Stretches around pixels in the middle and at both ends.
    for (int32_t first : {kLength / 2, 3, kLength - 9}) {
      const int32_t from = std::max(first - reach, 0);
      const int32_t to = std::min(first + 6 + reach, kLength);
      CImage16 stretch(to - from, 1);
      std::copy(before.begin() + from, before.begin() + to, reinterpret_cast<uint16_t*>(stretch.GetPixels()));
      CImNav16 rows(&stretch);
      ASSERT_EQ(BlurNav16Rows(&rows, radius), 1);
      const Samples part = Lane16(stretch);
      for (int32_t x = first; x < std::min(first + 6, kLength); ++x) {
        EXPECT_EQ(part[x - from], blurred[x]) << "pixel " << x;
      }
    }
    // An impulse goes no further than the reach.
    CImage16 impulse(kLength, 1);
    impulse.ClearPixels();
    reinterpret_cast<uint16_t*>(impulse.GetPixels())[kLength / 2] = 0xFFFF;
    ASSERT_EQ(BlurImage16(&impulse, radius), 1);
    const Samples spread = Lane16(impulse);
    for (int32_t x = 0; x < kLength; ++x) {
      if (std::abs(x - kLength / 2) > reach) {
        EXPECT_EQ(spread[x], 0u) << "pixel " << x;
      }
    }
  }
}

// Radii that do nothing, empty areas, and navigators the blur cannot use.
TEST_F(BlurTest, NothingToDoAndFailures) {
  CImage16 grey(9, 9);
  FillRandom(grey, 1);
  const Samples greyBefore = Lane16(grey);
  CImage colour(9, 9);
  FillRandom(colour, 2);
  const std::vector<uint32_t> colourBefore = Words(colour);

  for (float radius : {0.0f, -1.0f, 9e-7f, -std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(testing::Message() << "radius " << radius);
    CImNav16 nav16(&grey);
    EXPECT_EQ(BlurNav16(&nav16, radius), 1);
    CImNav nav(&colour);
    EXPECT_EQ(BlurNav32(&nav, radius, 0), 1);
    EXPECT_EQ(BlurNav32Both(&nav, radius), 1);
    EXPECT_EQ(BlurImage16(&grey, radius), 1);
    EXPECT_EQ(BlurImage32(&colour, radius, 1), 1);
    // The radius is looked at before the navigator, except by BlurNav16.
    EXPECT_EQ(BlurNav32(nullptr, radius, 0), 1);
    EXPECT_EQ(BlurNav16(nullptr, radius), 0);
    EXPECT_EQ(BlurImage32(nullptr, radius, 0), 0);
  }
  EXPECT_EQ(Lane16(grey), greyBefore);
  EXPECT_EQ(Words(colour), colourBefore);

  const Rect outside{20, 20, 30, 30};
  CImNav16 empty16(&grey, &outside);
  ASSERT_EQ(empty16.IsValid(), 1);
  EXPECT_EQ(BlurNav16(&empty16, 5.0f), 1);
  const Rect noRows{2, 3, 7, 3};
  CImNav empty(&colour, &noRows);
  EXPECT_EQ(BlurNav32(&empty, 5.0f, 0), 1);
  EXPECT_EQ(BlurNav32Both(&empty, 5.0f), 1);
  EXPECT_EQ(Lane16(grey), greyBefore);
  EXPECT_EQ(Words(colour), colourBefore);

  CImage16 noPixels;
  CImNav16 invalid16(&noPixels);
  EXPECT_EQ(BlurNav16(&invalid16, 5.0f), 0);
  EXPECT_EQ(BlurNav16(nullptr, 5.0f), 0);
  EXPECT_EQ(BlurImage16(&noPixels, 5.0f), 0);
  EXPECT_EQ(BlurImage16(nullptr, 5.0f), 0);
  CImage noColour;
  CImNav invalid(&noColour);
  EXPECT_EQ(BlurNav32(&invalid, 5.0f, 0), 0);
  EXPECT_EQ(BlurNav32Both(&invalid, 5.0f), 0);
  EXPECT_EQ(BlurNav32(nullptr, 5.0f, 1), 0);
  EXPECT_EQ(BlurNav32Both(nullptr, 5.0f), 0);
  EXPECT_EQ(BlurImage32(&noColour, 5.0f, 0), 0);
  EXPECT_EQ(BlurImage32(nullptr, 5.0f, 0), 0);

  // A navigator of one depth over pixels of another would step its rows
  // wrongly, out past the pixels.
  CImNav wide(&grey);
  EXPECT_EQ(BlurNav32(&wide, 5.0f, 0), 0);
  EXPECT_EQ(BlurNav32Both(&wide, 5.0f), 0);
  CImNav16 narrow(&colour);
  EXPECT_EQ(BlurNav16(&narrow, 5.0f), 0);
  EXPECT_EQ(Lane16(grey), greyBefore);
  EXPECT_EQ(Words(colour), colourBefore);
}
