/*
 * Checks the scalers against hand-computed pixels, against simple reference formulas, and against
 * each other when one source is given both plain and compressed. A typical test fills images
 * through navigators, runs one copy, and reads the target back with Pixels as one row-major vector
 * for comparison. At and Start restate the sampling rules of the compressed bilinear copy, so that
 * test computes its expectation independently of the scaler. Noise comes from fixed seeds, so a
 * failure repeats with the same pixels. Where a source is to be compressed, its reference pixels
 * are taken before Compress is called.
 */
#include "framework/imaging/image_scaling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "framework/imaging/bilinear_mix.h"
#include "framework/imaging/channel_lerp.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_copy.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// Goes row by row through GetRow, so the result is packed to width x height words however far
// apart the image's rows lie.
std::vector<CPixel> Pixels(CImage* image) {
  CImNav nav(image);
  std::vector<CPixel> out;
  for (int32_t y = 0; y < nav.GetHeight(); ++y) out.insert(out.end(), nav.GetRow(y), nav.GetRow(y) + nav.GetWidth());
  return out;
}

// The vector must hold width x height words in row order; its length is not checked here.
void SetPixels(CImage* image, const std::vector<CPixel>& pixels) {
  CImNav nav(image);
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    std::memcpy(nav.GetRow(y), pixels.data() + static_cast<size_t>(y) * nav.GetWidth(),
                static_cast<size_t>(nav.GetWidth()) * 4);
  }
}

// Noise with every alpha from minAlpha up.
void FillNoise(CImage* image, uint32_t seed, uint32_t minAlpha = 0) {
  // The standard fixes the sequence of mt19937, so one seed gives the same picture on each
  // platform. Alpha and colour are drawn in separate statements to keep the order of the two draws
  // fixed.
  std::mt19937 random(seed);
  CImNav nav(image);
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      // minAlpha may be at most 255, since 256 would make the divisor zero. With 1 the alphas run
      // from 1 to 255.
      const uint32_t alpha = minAlpha + random() % (256 - minAlpha);
      nav.GetRow(y)[x] = (alpha << 24) | (random() & 0x00FFFFFFu);
    }
  }
}

// Opaque runs along the rows, so that the image compresses and its decoded
// words equal the originals.
void FillRuns(CImage* image, uint32_t seed) {
  std::mt19937 random(seed);
  CImNav nav(image);
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    CPixel value = 0;
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      // A new colour starts at columns 0, 5, 10 and so on, giving runs of five equal pixels.
      if (x % 5 == 0) value = 0xFF000000u | random();
      // Rows 3, 10, 17 and so on break the runs: even columns get a colour of their own and odd
      // columns keep the run's, so a reader of the compressed rows meets single pixels as well as
      // runs.
      nav.GetRow(y)[x] = (y % 7 == 3 && x % 2 == 0) ? (0xFF000000u | random()) : value;
    }
  }
}

// Clamping repeats the edge pixels: column -1 reads column 0, and column 40 of a 40 pixel row
// reads column 39.
CPixel At(const std::vector<CPixel>& pixels, int32_t width, int32_t height, int32_t x, int32_t y) {
  return pixels[static_cast<size_t>(std::clamp(y, 0, height - 1)) * width + std::clamp(x, 0, width - 1)];
}

// First sample position in 16.16. A step of 2.0 (0x20000) starts at 1.0 and so hits pixels 1, 3,
// 5; a step of 0.5 or less starts at -0.5. At exactly 0x8000 both branches give -0x8000, so there
// is no jump between them.
int64_t Start(int64_t step) { return step >= 0x8000 ? step - 0x10000 : -0x8000; }

}  // namespace

// Both steps are 2 x 65536 / 4 = 0x8000, half a source pixel. In the third row column 0 has blue
// 0x80 while column 1 has 0x7F at the same weight of 128, which pins down that the edge rule
// rounds differently from the inner mix. The inner pixel 0xFF7F3F7F is the mean of all four
// sources: green is set in one of them only, 255 / 4 = 63 = 0x3F.
TEST(ScaledCopy, DoublesTwoByTwoWithTheEdgeRuleOnTheOuterColumns) {
  CImage source(2, 2);
  SetPixels(&source, {0xFF000000, 0xFFFF0000, 0xFF0000FF, 0xFFFFFFFF});
  CImage target(4, 4);
  CImNav targetNav(&target);
  CImNav sourceNav(&source);
  ASSERT_EQ(ScaledCopy(&targetNav, &sourceNav, 0), kResultSuccess);
  // Columns sample at -0.5 (the edge rule on column 0), 0, 0.5 and 1.0 (the
  // edge rule on the last column); rows at -0.5, 0, 0.5 and 1.0.
  const std::vector<CPixel> expected = {
      0xFF000000, 0xFF000000, 0xFF7F0000, 0xFFFF0000,  //
      0xFF000000, 0xFF000000, 0xFF7F0000, 0xFFFF0000,  //
      0xFF000080, 0xFF00007F, 0xFF7F3F7F, 0xFFFF8080,  //
      0xFF0000FF, 0xFF0000FF, 0xFF7F7FFF, 0xFFFFFFFF,
  };
  EXPECT_EQ(Pixels(&target), expected);
}

TEST(ScaledCopy, EdgeColumnsRoundAlphaOnlyBetweenEqualColours) {
  // Rows sample at -0.5, -0.25, 0, 0.25, ...; at 0.25 the weight is 64.
  const struct {
    CPixel lower;
    CPixel atQuarter;
  } cases[] = {
      {0xFFFF0000, 0x40FF0000},  // same colour: alpha moves by (255 x 64 + 127) >> 8
      {0xFFFE0000, 0x3FFF0000},  // other colour: every channel moves, truncated
  };
  for (const auto& c : cases) {
    // With a single column each target pixel falls under the edge rule. The row step is 2 x 65536
    // / 8 = 0x4000, so row 2 sits exactly on the upper pixel, row 3 a quarter further, and row 7
    // at 1.25, past the last source row, where the lower pixel is repeated. At row 3 the alphas
    // are (16320 + 127) >> 8 = 64 = 0x40 for equal colours and 16320 >> 8 = 63 = 0x3F otherwise.
    CImage source(1, 2);
    SetPixels(&source, {0x00FF0000, c.lower});
    CImage target(1, 8);
    CImNav targetNav(&target);
    CImNav sourceNav(&source);
    ASSERT_EQ(ScaledCopy(&targetNav, &sourceNav, 0), kResultSuccess);
    const std::vector<CPixel> pixels = Pixels(&target);
    EXPECT_EQ(pixels[2], 0x00FF0000u);
    EXPECT_EQ(pixels[3], c.atQuarter);
    EXPECT_EQ(pixels[7], c.lower);
  }
}

TEST(ScaledCopy, HalvesBySamplingOddPixelsOrByTwoByTwoBoxes) {
  CImage source(100, 100);
  FillNoise(&source, 17);
  const std::vector<CPixel> in = Pixels(&source);
  CImage sampled(50, 50);
  CImage boxed(50, 50);
  {
    CImNav sourceNav(&source);
    CImNav sampledNav(&sampled);
    CImNav boxedNav(&boxed);
    ASSERT_EQ(ScaledCopy(&sampledNav, &sourceNav, 0), kResultSuccess);
    ASSERT_EQ(ScaledCopy(&boxedNav, &sourceNav, 1), kResultSuccess);
  }
  const std::vector<CPixel> samples = Pixels(&sampled);
  const std::vector<CPixel> boxes = Pixels(&boxed);
  for (int32_t i = 0; i < 50; ++i) {
    for (int32_t j = 0; j < 50; ++j) {
      // The step is 2.0 and the first position 1.0, so each sample lands on a whole pixel with
      // fraction 0. Nothing is mixed, and the noise must come through bit for bit, alpha included.
      ASSERT_EQ(samples[i * 50 + j], in[(2 * i + 1) * 100 + 2 * j + 1]) << j << "," << i;
      CPixel average = 0;
      // Each channel, alpha too, is averaged on its own and truncated. The sum of four bytes is at
      // most 1020, so sum / 4 fits its byte and cannot spill into the next channel when shifted
      // back.
      for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sum = 0;
        // k walks the 2 x 2 box: k / 2 picks the row and k % 2 the column.
        for (int32_t k = 0; k < 4; ++k) sum += (in[(2 * i + k / 2) * 100 + 2 * j + k % 2] >> shift) & 0xFF;
        average |= (sum / 4) << shift;
      }
      ASSERT_EQ(boxes[i * 50 + j], average) << j << "," << i;
    }
  }
}

TEST(ScaledCopy, ConvertsBetweenEightAndThirtyTwoBits) {
  CImage8 grey(2, 1);
  grey.GetPixels()[0] = 0;
  grey.GetPixels()[1] = 255;
  CImage colour(4, 1);
  {
    CImNav8 greyNav(&grey);
    CImNav colourNav(&colour);
    ASSERT_EQ(ScaledCopy(&colourNav, &greyNav, 0), kResultSuccess);
  }
  // Samples fall at -0.5, 0, 0.5 and 1.0; the third is 255 x 128 >> 8 = 127. Alpha is set to 0xFF
  // rather than taken from the grey value.
  EXPECT_EQ(Pixels(&colour), (std::vector<CPixel>{0xFF000000, 0xFF000000, 0xFF7F7F7F, 0xFFFFFFFF}));
  CImage8 greyWide(4, 1);
  ASSERT_EQ(CopyImageInto(&greyWide, &grey, 0), kResultSuccess);
  EXPECT_EQ(std::vector<uint8_t>(greyWide.GetPixels(), greyWide.GetPixels() + 4),
            (std::vector<uint8_t>{0, 0, 127, 255}));

  CImage source(2, 1);
  SetPixels(&source, {0xFF0000FF, 0xFFFFFFFF});
  CImage8 bytes(4, 1);
  {
    CImNav sourceNav(&source);
    CImNav8 bytesNav(&bytes);
    ASSERT_EQ(ScaledCopy(&bytesNav, &sourceNav, 0), kResultSuccess);
  }
  // Pure blue gives 255 / 3 = 85. The third pixel is mixed per channel first, to (127, 127, 255),
  // and only then reduced to a byte.
  const std::vector<uint8_t> expected = {85, 85, (127 + 127 + 255) / 3, 255};
  EXPECT_EQ(std::vector<uint8_t>(bytes.GetPixels(), bytes.GetPixels() + 4), expected);

  // Boxes: the grey average becomes opaque grey, colours their channel mean.
  CImage8 block(2, 2);
  const uint8_t values[] = {10, 20, 30, 41};
  std::memcpy(block.GetPixels(), values, 4);
  CImage one(1, 1);
  CImNav8 blockNav(&block);
  CImNav oneNav(&one);
  ASSERT_EQ(BoxShrinkCopy(&oneNav, &blockNav), kResultSuccess);
  EXPECT_EQ(oneNav.GetRow(0)[0], 0xFF191919u);  // 101 / 4 = 25
  CImage8 oneByte(1, 1);
  CImNav8 oneByteNav(&oneByte);
  CImNav colourNav(&source);
  ASSERT_EQ(BoxShrinkCopy(&oneByteNav, &colourNav), kResultSuccess);
  // The channel sums of the whole box are divided once: 1020 / 6 = 170. Averaging each channel
  // first would truncate to (127, 127, 255) and give 169.
  EXPECT_EQ(oneByte.GetPixels()[0], (255 + 255 * 3) / 6);
}

TEST(ScaledCopy, RefusesBadArgumentsAndSourcesOverTheSizeLimit) {
  // 32767 is the smallest width that is refused; the limit applies to the source and not to the
  // target.
  CImage wide(32767, 1);
  CImage target(10, 1);
  CImNav wideNav(&wide);
  CImNav targetNav(&target);
  EXPECT_EQ(ScaledCopy(&targetNav, &wideNav, 0), kResultBadParameter);
  EXPECT_EQ(ScaledCopy(&targetNav, nullptr, 0), kResultBadParameter);
  CImage none;
  CImNav invalid(&none);
  EXPECT_EQ(ScaledCopy(&invalid, &targetNav, 0), kResultBadParameter);
  // The rectangle lies wholly outside the 10 x 1 target, so the navigator covers no pixels. That
  // is a different case from the navigator over an image without pixels above, which is a bad
  // argument.
  const Rect away{20, 20, 30, 30};
  CImNav empty(&target, &away);
  // The source is over the size limit, yet the result is success: an empty target has to be
  // recognised before the source size is tested.
  EXPECT_EQ(ScaledCopy(&empty, &wideNav, 0), kResultSuccess);
  EXPECT_EQ(ScaledCopy(&targetNav, &empty, 0), kResultSuccess);
}

// The step is 0.5, so the boxes run from 0 to 0, 0 to 1, 1 to 1 and 1 to 2. The first and third
// contain no whole pixel, and their targets must keep the fill value.
TEST(BoxShrinkCopy, LeavesPixelsOfEmptyBoxesUnchanged) {
  CImage source(2, 1);
  SetPixels(&source, {0xFF000011, 0xFF000022});
  CImage target(4, 1);
  CImNav(&target).Fill(0x12345678);
  CImNav sourceNav(&source);
  CImNav targetNav(&target);
  ASSERT_EQ(BoxShrinkCopy(&targetNav, &sourceNav), kResultSuccess);
  EXPECT_EQ(Pixels(&target), (std::vector<CPixel>{0x12345678, 0xFF000011, 0x12345678, 0xFF000022}));
}

TEST(ResampleNavigator, WeighsColoursByAlpha) {
  CImage row(4, 1);
  SetPixels(&row, {0xFFFF0000, 0x0000FF00, 0x0012FF34, 0xFF0000FF});
  CImage one(1, 1);
  {
    CImNav rowNav(&row);
    CImNav oneNav(&one);
    ASSERT_EQ(ResampleNavigator(&oneNav, &rowNav), kResultSuccess);
  }
  // Alpha is 510 / 4 = 127. Red is 255 x 255 / 510 = 127, and blue the same; the two green pixels
  // have alpha 0 and therefore no share in the colour.
  EXPECT_EQ(Pixels(&one)[0], 0x7F7F007Fu);

  CImage clear(8, 8);
  CImNav(&clear).Fill(0x00FFFFFF);
  CImage small(3, 3);
  CImNav(&small).Fill(0xFFFFFFFF);
  {
    CImNav clearNav(&clear);
    CImNav smallNav(&small);
    ASSERT_EQ(ResampleNavigator(&smallNav, &clearNav), kResultSuccess);
  }
  // Boxes with an alpha sum of 0 have no colour to divide out and give 0, not the white hidden in
  // the transparent source. The opaque fill beforehand shows that these pixels are really written,
  // unlike those of empty boxes in BoxShrinkCopy.
  EXPECT_EQ(Pixels(&small), std::vector<CPixel>(9, 0));

  // Growing: the transparent blue does not bleed into the red.
  CImage pair(2, 1);
  SetPixels(&pair, {0xFFFF0000, 0x000000FF});
  CImage grown(4, 1);
  {
    CImNav pairNav(&pair);
    CImNav grownNav(&grown);
    ASSERT_EQ(ResampleNavigator(&grownNav, &pairNav), kResultSuccess);
  }
  const std::vector<CPixel> pixels = Pixels(&grown);
  // Column 2 samples halfway between the two pixels. The source has one row, so the upper and
  // lower pairs are the same and the vertical weight is 0.
  EXPECT_EQ(pixels[2], BilinearARGB(0xFFFF0000, 0x000000FF, 0xFFFF0000, 0x000000FF, 128, 0));
  EXPECT_EQ(pixels[2], 0x7FFF0000u);
  // Column 3 lies exactly on the second pixel, which keeps its blue although its alpha is 0: here
  // nothing is mixed.
  EXPECT_EQ(pixels[3], 0x000000FFu);
}

TEST(ResampleNavigator, BoxesHoldAtLeastOnePixelAlongAGrowingDirection) {
  // 8 x 2 into 2 x 4: columns shrink by 4, rows grow by 2.
  CImage source(8, 2);
  std::vector<CPixel> pixels(16);
  for (int32_t x = 0; x < 8; ++x) {
    pixels[x] = x < 4 ? 0xFF000010 : 0xFF000020;
    pixels[8 + x] = x < 4 ? 0xFF000030 : 0xFF000040;
  }
  SetPixels(&source, pixels);
  CImage target(2, 4);
  {
    CImNav sourceNav(&source);
    CImNav targetNav(&target);
    ASSERT_EQ(ResampleNavigator(&targetNav, &sourceNav), kResultSuccess);
  }
  // The row step is 0.5, so the boxes start at rows 0, 0, 1 and 1 and each is stretched to one
  // full row. Without that minimum the first and third would be empty, as in the BoxShrinkCopy
  // test above.
  EXPECT_EQ(Pixels(&target), (std::vector<CPixel>{0xFF000010, 0xFF000020, 0xFF000010, 0xFF000020, 0xFF000030,
                                                   0xFF000040, 0xFF000030, 0xFF000040}));

  CImage8 bytes(4, 4);
  // The base navigator type compiles for either depth, so the 8-bit source has to be refused at
  // run time.
  CImNavBase bytesNav(&bytes);
  CImNavBase targetNav(&target);
  EXPECT_EQ(ResampleNavigator(&targetNav, &bytesNav), kResultBadParameter);
}

TEST(NearestCopy, RepeatsOrSkipsPixelsWithoutOffset) {
  CImage row(3, 1);
  SetPixels(&row, {0xA, 0xB, 0xC});
  CImage wide(6, 1);
  {
    CImNav rowNav(&row);
    CImNav wideNav(&wide);
    ASSERT_EQ(NearestCopy(&wideNav, &rowNav), kResultSuccess);
  }
  // Column j reads pixel j x step with the fraction dropped: a step of 0.5 gives 0, 0, 1, 1, 2, 2.
  // The first pixel is always read first, with no half-pixel start as in the bilinear copy.
  EXPECT_EQ(Pixels(&wide), (std::vector<CPixel>{0xA, 0xA, 0xB, 0xB, 0xC, 0xC}));
  CImage narrow(2, 1);
  ASSERT_EQ(NearestCopyImage(&narrow, &wide), kResultSuccess);
  // The step is 6 / 2 = 3, so columns 0 and 3 of the wide row are read: 0xA and 0xB.
  EXPECT_EQ(Pixels(&narrow), (std::vector<CPixel>{0xA, 0xB}));
}

TEST(NearestCopy, ReadsCompressedSourcesAlongTheirRows) {
  CImage source(40, 20);
  FillRuns(&source, 2);
  CImage plain(40, 20);
  // Has to come before Compress, as the plain twin is the reference for the compressed reads
  // below.
  SetPixels(&plain, Pixels(&source));
  ASSERT_EQ(source.Compress(), kResultSuccess);
  ASSERT_EQ(source.IsCompressed(), 1);
  // Shrinking, growing, equal size and a single pixel; the sizes that do not divide evenly make
  // the reader stop in the middle of runs.
  const Point sizes[] = {{17, 9}, {80, 33}, {40, 20}, {1, 1}};
  for (const Point size : sizes) {
    CImage fromPlain(size.x, size.y);
    CImage fromCompressed(size.x, size.y);
    ASSERT_EQ(NearestCopyImage(&fromPlain, &plain), kResultSuccess);
    ASSERT_EQ(NearestCopyImage(&fromCompressed, &source), kResultSuccess);
    EXPECT_EQ(Pixels(&fromCompressed), Pixels(&fromPlain)) << size.x << "x" << size.y;
  }
  EXPECT_EQ(source.IsCompressed(), 1);

  CImage8 mask(30, 10);
  CImNav8(&mask).Fill(0x44);
  ASSERT_EQ(mask.Compress(), kResultSuccess);
  CImage grey(7, 3);
  CImNav greyNav(&grey);
  ASSERT_EQ(NearestCopyFromCompressed(&greyNav, &mask), kResultSuccess);
  EXPECT_EQ(greyNav.GetRow(2)[6], 0xFF444444u);
  // The function takes compressed sources only; a plain image is a bad argument and is not passed
  // on to NearestCopy.
  EXPECT_EQ(NearestCopyFromCompressed(&greyNav, &plain), kResultBadParameter);
}

TEST(ScaledCopyFromCompressed, SamplesClampedRowsChannelByChannel) {
  CImage source(40, 20);
  FillRuns(&source, 9);
  const std::vector<CPixel> in = Pixels(&source);
  ASSERT_EQ(source.Compress(), kResultSuccess);
  ASSERT_EQ(source.IsCompressed(), 1);
  const Point sizes[] = {{70, 45}, {13, 7}, {40, 20}, {3, 50}};
  for (const Point size : sizes) {
    CImage target(size.x, size.y);
    CImNav targetNav(&target);
    ASSERT_EQ(ScaledCopyFromCompressed(&targetNav, &source, 0), kResultSuccess);
    // The steps are truncated as in the scaler. Computing them in floating point would drift from
    // its positions along a row.
    const int64_t dx = 40 * 65536 / size.x;
    const int64_t dy = 20 * 65536 / size.y;
    for (int32_t i = 0; i < size.y; ++i) {
      const int64_t y = i * dy + Start(dy);
      // The shift rounds down, also below zero: -0.5 becomes row -1 with fraction 128. At then
      // clamps rows -1 and 0 to the same row, so the mix yields the edge pixel.
      const int32_t cy = static_cast<int32_t>(y >> 16);
      const int32_t fy = static_cast<int32_t>((y >> 8) & 255);
      for (int32_t j = 0; j < size.x; ++j) {
        const int64_t x = j * dx + Start(dx);
        const int32_t cx = static_cast<int32_t>(x >> 16);
        const int32_t fx = static_cast<int32_t>((x >> 8) & 255);
        const CPixel expected = BilerpChannels(At(in, 40, 20, cx, cy), At(in, 40, 20, cx + 1, cy),
                                               At(in, 40, 20, cx, cy + 1), At(in, 40, 20, cx + 1, cy + 1), fx, fy);
        ASSERT_EQ(targetNav.GetRow(i)[j], expected) << size.x << "x" << size.y << " at " << j << "," << i;
      }
    }
  }
}

TEST(ScaledCopyFromCompressed, BoxesMatchThoseOfThePlainImage) {
  CImage source(40, 20);
  FillRuns(&source, 4);
  CImage plain(40, 20);
  SetPixels(&plain, Pixels(&source));
  ASSERT_EQ(source.Compress(), kResultSuccess);
  // Both steps are at least 2 for each size, which the box filter needs. 13 x 9 has steps of about
  // 3.08 and 2.22, so its boxes differ in size from one pixel to the next.
  const Point sizes[] = {{10, 5}, {13, 9}, {20, 3}};
  for (const Point size : sizes) {
    CImage fromPlain(size.x, size.y);
    CImage fromCompressed(size.x, size.y);
    ASSERT_EQ(CopyImageInto(&fromPlain, &plain, 1), kResultSuccess);
    ASSERT_EQ(CopyImageInto(&fromCompressed, &source, 1), kResultSuccess);
    EXPECT_EQ(Pixels(&fromCompressed), Pixels(&fromPlain)) << size.x << "x" << size.y;
  }
  // Read in place: the source stays compressed.
  EXPECT_EQ(source.IsCompressed(), 1);

  CImage8 mask(60, 12);
  // Each row is one value, 0 to 220 in steps of 20, so a box average depends only on the rows it
  // covers.
  for (int32_t y = 0; y < 12; ++y) std::memset(mask.GetPixels() + y * 60, y * 20, 60);
  std::vector<uint8_t> maskBytes(mask.GetPixels(), mask.GetPixels() + 720);
  ASSERT_EQ(mask.Compress(), kResultSuccess);
  CImage8 small(6, 3);
  CImNav8 smallNav(&small);
  ASSERT_EQ(ScaledCopyFromCompressed(&smallNav, &mask, 1), kResultSuccess);
  // Rows 0-3 average 0, 20, 40 and 60.
  EXPECT_EQ(small.GetPixels()[0], 30);
  // Index 17 is the last column of the third row, 2 x 6 + 5, whose boxes cover source rows 8 to
  // 11.
  EXPECT_EQ(small.GetPixels()[17], (160 + 180 + 200 + 220) / 4);

  CImage none;
  CImNav noneNav(&none);
  EXPECT_EQ(ScaledCopyFromCompressed(&noneNav, &mask, 0), kResultBadParameter);
  CImNav8 smallAgain(&small);
  EXPECT_EQ(ScaledCopyFromCompressed(&smallAgain, &none, 0), kResultBadParameter);
}

TEST(CopyImageInto, DecompressesACompressedTargetAndCompressesItAgain) {
  CImage source(10, 10);
  CImNav(&source).Fill(0xFF00FF00);
  CImage target(40, 40);
  CImNav(&target).Fill(0xFFFF0000);
  ASSERT_EQ(target.Compress(), kResultSuccess);
  ASSERT_EQ(CopyImageInto(&target, &source, 0), kResultSuccess);
  EXPECT_EQ(target.IsCompressed(), 1);
  // CopyImageInto leaves the target compressed, so it is decompressed before its pixels are read
  // through a navigator. Both images are one colour, hence any trace of red would mean a pixel
  // that was not overwritten.
  ASSERT_EQ(target.Decompress(), kResultSuccess);
  EXPECT_EQ(Pixels(&target), std::vector<CPixel>(1600, 0xFF00FF00));
  EXPECT_EQ(CopyImageInto(&target, nullptr, 0), kResultBadParameter);
}

TEST(MergeNavigatorOver, LaysTheSourceOverTheTargetsCoverage) {
  // The source's share of the colour is its alpha over the combined alpha. For two alphas of 128
  // the combined alpha is about 128 + 128 - 64 = 192 and the share two thirds, which gives blue
  // 0xAA = 170 and leaves red 0x54 = 84. In the half over opaque case 255 x 129 >> 8 = 128 = 0x80.
  const struct {
    CPixel target;
    CPixel source;
    CPixel expected;
  } cases[] = {
      {0x00123456, 0xFF00FF00, 0x00123456},  // transparent target: clipped away
      {0xFF123456, 0x00FFFFFF, 0xFF123456},  // transparent source
      {0xFF000000, 0xFF00FF00, 0xFF00FF00},  // opaque over opaque
      {0x80000000, 0xFF00FF00, 0x8000FF00},  // the target keeps its alpha
      {0xFF000000, 0x80FFFFFF, 0xFF808080},  // half over opaque: weight 129
      {0x80FF0000, 0x800000FF, 0x805400AA},  // both partial
      {0x80112233, 0x40112233, 0x80112233},  // the same colour
  };
  for (const auto& c : cases) {
    CImage target(1, 1);
    CImage source(1, 1);
    SetPixels(&target, {c.target});
    SetPixels(&source, {c.source});
    ASSERT_EQ(MergeImageOver(&target, &source), kResultSuccess);
    EXPECT_EQ(Pixels(&target)[0], c.expected) << std::hex << c.target << " under " << c.source;
  }
}

TEST(MergeNavigatorOver, ScalesTheSourceBySamplesOrBoxes) {
  for (const int32_t side : {2, 8}) {  // growing by 2, shrinking by 2
    CImage source(side, side);
    CImNav(&source).Fill(0xFF00FF00);
    CImage target(4, 4);
    CImNav(&target).Fill(0xFFFF0000);
    // One transparent hole in an opaque target. It must keep even its hidden colour, whichever way
    // the source is scaled; it is entry 1 x 4 + 2 = 6 of the expected pixels.
    CImNav(&target).GetRow(1)[2] = 0x00ABCDEF;
    ASSERT_EQ(MergeImageOver(&target, &source), kResultSuccess);
    std::vector<CPixel> expected(16, 0xFF00FF00);
    expected[6] = 0x00ABCDEF;
    EXPECT_EQ(Pixels(&target), expected) << side;
  }

  CImage source(30, 30);
  CImNav(&source).Fill(0xFF00FF00);
  ASSERT_EQ(source.Compress(), kResultSuccess);
  CImage target(4, 4);
  // Merging and resampling need navigators over plain pixels, so unlike the scaled and nearest
  // copies they refuse a compressed source.
  EXPECT_EQ(MergeImageOver(&target, &source), kResultBadParameter);
  EXPECT_EQ(ResampleImage(&target, &source), kResultBadParameter);
  EXPECT_EQ(MergeImageOver(&target, nullptr), kResultBadParameter);
}

TEST(ResampleRectInto, SpansTheGivenSourceRectangle) {
  // The whole source at its own size: every pixel as it was.
  CImage source(9, 7);
  // Alpha starts at 1 to keep fully transparent pixels out of the comparison, since they carry no
  // weight when colours are weighed by alpha.
  FillNoise(&source, 5, 1);
  CImage same(9, 7);
  {
    CImNav sameNav(&same);
    ASSERT_EQ(ResampleRectInto(&sameNav, &source, RRect{0, 0, 9, 7}), kResultSuccess);
  }
  EXPECT_EQ(Pixels(&same), Pixels(&source));

  // Blocks of 2 x 2 from (1, 1): each target pixel is one block.
  CImage blocks(8, 8);
  std::vector<CPixel> pixels(64, 0xFFFFFFFF);
  for (int32_t y = 1; y < 5; ++y) {
    // The blocks are numbered 0 to 3 in reading order; x = 1, y = 3 gives 1 x 2 + 0 = 2. The white
    // around them would show in the result if the rectangle were off by a pixel.
    for (int32_t x = 1; x < 5; ++x) pixels[y * 8 + x] = 0xFF000000u | static_cast<CPixel>((y - 1) / 2 * 2 + (x - 1) / 2);
  }
  SetPixels(&blocks, pixels);
  CImage four(2, 2);
  {
    CImNav fourNav(&four);
    ASSERT_EQ(ResampleRectInto(&fourNav, &blocks, RRect{1, 1, 5, 5}), kResultSuccess);
  }
  EXPECT_EQ(Pixels(&four), (std::vector<CPixel>{0xFF000000, 0xFF000001, 0xFF000002, 0xFF000003}));

  // Past the source's far corner boxes hold no pixels and give 0.
  {
    CImNav fourNav(&four);
    // The step is 2, so the first box covers source pixels 6 and 7 and the second 8 and 9, beyond
    // the 8 x 8 image. Only the first target pixel has both a column and a row to read; the others
    // are written as 0 and not left as they were.
    ASSERT_EQ(ResampleRectInto(&fourNav, &blocks, RRect{6, 6, 10, 10}), kResultSuccess);
  }
  EXPECT_EQ(Pixels(&four), (std::vector<CPixel>{0xFFFFFFFF, 0, 0, 0}));

  CImage8 bytes(4, 4);
  CImNav fourNav(&four);
  EXPECT_EQ(ResampleRectInto(&fourNav, &bytes, RRect{0, 0, 4, 4}), kResultBadParameter);
  CImage compressed(30, 30);
  ASSERT_EQ(compressed.Compress(), kResultSuccess);
  // A compressed image gives code 5 here, not the 6 of ResampleImage: the failure is that of the
  // navigator over the whole image.
  EXPECT_EQ(ResampleRectInto(&fourNav, &compressed, RRect{0, 0, 4, 4}), kResultOutOfMemory);
}

namespace {

// A 30 x 30 frame of nine uniform 10 x 10 parts, part (column, row) of colour
// 0xFF000000 + 3 x row + column + 1.
CImage* MakeFrame() {
  // The caller owns the frame and releases it with destroy(1).
  auto* frame = new CImage(30, 30);
  CImNav nav(frame);
  for (int32_t y = 0; y < 30; ++y) {
    for (int32_t x = 0; x < 30; ++x) nav.GetRow(y)[x] = 0xFF000000u + static_cast<CPixel>(3 * (y / 10) + x / 10 + 1);
  }
  return frame;
}

// Maps a target coordinate to its slice. With corner 10 and size 100, 9 gives 0, 10 and 89 give 1,
// and 90 gives 2.
int32_t PartOf(int32_t v, int32_t corner, int32_t size) { return v < corner ? 0 : (v < size - corner ? 1 : 2); }

}  // namespace

TEST(StretchImageInto, KeepsCornersAndStretchesEdgesAndCentre) {
  CImage* frame = MakeFrame();
  CImage target(100, 40);
  ASSERT_EQ(StretchImageInto(&target, frame, 0), kResultSuccess);
  CImNav nav(&target);
  for (int32_t y = 0; y < 40; ++y) {
    for (int32_t x = 0; x < 100; ++x) {
      // The corner is 30 / 3 = 10, below half of either target side. As each part is one colour, a
      // scaled edge or centre that read into its neighbour would show up as a mixed colour.
      const CPixel expected = 0xFF000000u + static_cast<CPixel>(3 * PartOf(y, 10, 40) + PartOf(x, 10, 100) + 1);
      ASSERT_EQ(nav.GetRow(y)[x], expected) << x << "," << y;
    }
  }

  // Small targets take corners of half their size and nothing else.
  CImage small(8, 8);
  // Half the target is 4, less than the frame's 10, so the corners are 4 x 4 and the middle is 8 -
  // 2 x 4 = 0 wide and high. The pixels read below lie on both sides of the seam at 4.
  ASSERT_EQ(StretchImageInto(&small, frame, 0), kResultSuccess);
  CImNav smallNav(&small);
  EXPECT_EQ(smallNav.GetRow(0)[0], 0xFF000001u);
  EXPECT_EQ(smallNav.GetRow(3)[4], 0xFF000003u);
  EXPECT_EQ(smallNav.GetRow(4)[3], 0xFF000007u);
  EXPECT_EQ(smallNav.GetRow(7)[7], 0xFF000009u);

  EXPECT_EQ(StretchImageInto(&small, nullptr, 0), kResultBadParameter);
  frame->destroy(1);
}

TEST(StretchImageInto, TilesEdgesAndCentreWithTheTileFlag) {
  CImage* frame = MakeFrame();
  {
    CImNav nav(frame);
    for (int32_t y = 0; y < 10; ++y) {
      // Gives each column of the top edge its own colour; on a uniform edge tiling and stretching
      // would look the same.
      for (int32_t x = 10; x < 20; ++x) nav.GetRow(y)[x] = 0xFF000100u + static_cast<CPixel>(x);
    }
  }
  CImage target(100, 40);
  ASSERT_EQ(StretchImageInto(&target, frame, 1), kResultSuccess);
  CImNav nav(&target);
  for (int32_t x = 10; x < 90; ++x) {
    // The pattern repeats every 10 columns from the corner on: column 23 shows source column 10 +
    // 13 % 10 = 13. The 80 columns between the corners hold exactly eight tiles.
    EXPECT_EQ(nav.GetRow(4)[x], 0xFF000100u + static_cast<CPixel>(10 + (x - 10) % 10)) << x;
  }
  EXPECT_EQ(nav.GetRow(25)[50], 0xFF000005u);
  EXPECT_EQ(nav.GetRow(39)[99], 0xFF000009u);

  // Parts of a compressed image have no navigators.
  ASSERT_EQ(frame->Compress(), kResultSuccess);
  EXPECT_EQ(StretchImageInto(&target, frame, 1), kResultBadParameter);
  frame->destroy(1);
}
