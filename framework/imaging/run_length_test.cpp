#include "framework/imaging/run_length.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "framework/imaging/channel_lerp.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

constexpr CPixel kA = 0xFF102030;
constexpr CPixel kB = 0xFF405060;
constexpr CPixel kC = 0xFF708090;

// Rows of runs of random lengths, some of noise, some (unless opaque is set)
// transparent with random colours: every kind of run the coder makes.
void FillWithRuns(CImNav& nav, uint32_t seed, bool opaque = false) {
  std::mt19937 random(seed);
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    CPixel* row = nav.GetRow(y);
    int32_t x = 0;
    while (x < nav.GetWidth()) {
      const uint32_t kind = random() % 4;
      const int32_t length = 1 + static_cast<int32_t>(random() % 12);
      const CPixel value = 0xFF000000u | (random() & 0x3);
      for (int32_t i = 0; i < length && x < nav.GetWidth(); ++i, ++x) {
        if (kind == 0 && !opaque) {
          row[x] = random() & 0x00FFFFFFu;
        } else {
          row[x] = kind == 1 ? (0xFF000000u | random()) : value;
        }
      }
    }
  }
}

void FillBytesWithRuns(CImNav8& nav, uint32_t seed) {
  std::mt19937 random(seed);
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    uint8_t* row = nav.GetRow(y);
    int32_t x = 0;
    while (x < nav.GetWidth()) {
      const bool noise = random() % 3 == 0;
      const int32_t length = 1 + static_cast<int32_t>(random() % (noise ? 8 : 200));
      const uint8_t value = static_cast<uint8_t>(random() & 0x3);
      for (int32_t i = 0; i < length && x < nav.GetWidth(); ++i, ++x) {
        row[x] = noise ? static_cast<uint8_t>(random()) : value;
      }
    }
  }
}

// What decoding gives back: transparent pixels inside a run take the run's
// first word, so only their transparency is compared.
void ExpectSamePixel(CPixel decoded, CPixel original, int32_t x, int32_t y) {
  if (PixelAlpha(original) == 0) {
    EXPECT_EQ(PixelAlpha(decoded), 0u) << x << "," << y;
  } else {
    EXPECT_EQ(decoded, original) << x << "," << y;
  }
}

// 9 x 9 images whose coding size is known: alternating rows cost 10 words,
// rows "A B B ... B" 5 and uniform rows 2, plus 9 words of row table.
void FillNineByNine(CImNav& nav, int alternating, int startsAlone) {
  for (int32_t y = 0; y < 9; ++y) {
    CPixel* row = nav.GetRow(y);
    for (int32_t x = 0; x < 9; ++x) {
      if (y < alternating) {
        row[x] = x % 2 == 0 ? kA : kB;
      } else if (y < alternating + startsAlone) {
        row[x] = x == 0 ? kA : kB;
      } else {
        row[x] = kC;
      }
    }
  }
}

}  // namespace

TEST(CRLE, EstimatesChooseTheCodingOnlyWhenItSavesMoreThanTenWords) {
  struct Case {
    int32_t width;
    int32_t height;
    int alternating;  // rows of alternating colours; the rest uniform
    int32_t expected;
  };
  const Case cases[] = {
      {8, 100, 0, 800},        // too narrow to be coded
      {100, 8, 0, 800},        // too low
      {100, 100, 0, 301},      // table, one repeat run a row, the spare
      {100, 100, 100, 10000},  // one literal of the whole row each: larger than plain
      {9, 9, 1, 9 + 10 + 8 * 2 + 1},
  };
  for (const Case& c : cases) {
    CImage image(c.width, c.height);
    CImNav nav(&image);
    for (int32_t y = 0; y < c.height; ++y) {
      for (int32_t x = 0; x < c.width; ++x) nav.GetRow(y)[x] = (y < c.alternating && x % 2 == 1) ? kB : kA;
    }
    CRLE rle;
    EXPECT_EQ(rle.EstimateSize(nav), c.expected) << c.width << "x" << c.height;
    EXPECT_EQ(rle.EstimateImageSize(&image), c.expected);
  }

  // At the threshold: a coding of 70 words saves 11 of 81 and is chosen, one
  // of 71 is not.
  CImage image(9, 9);
  CImNav nav(&image);
  CRLE rle;
  FillNineByNine(nav, 5, 1);
  EXPECT_EQ(rle.EstimateSize(nav), 71);
  FillNineByNine(nav, 4, 4);
  EXPECT_EQ(rle.EstimateSize(nav), 81);

  CImage none;
  EXPECT_EQ(rle.EstimateImageSize(&none), 0);
}

TEST(CRLE, CodesRowsIntoTableHeadersAndRuns) {
  // A B C C: a literal of A B C (it takes the first C, which equals its
  // successor), then a literal of the last C; then one repeat run of 4.
  CImage image(4, 2);
  CImNav nav(&image);
  const CPixel row0[] = {kA, kB, kC, kC};
  std::memcpy(nav.GetRow(0), row0, sizeof(row0));
  nav.GetRow(1)[0] = nav.GetRow(1)[1] = nav.GetRow(1)[2] = nav.GetRow(1)[3] = kB;

  CRLE rle;
  ASSERT_TRUE(rle.SetSize(11, 0));
  ASSERT_EQ(rle.EncodeRows(nav), kResultSuccess);
  EXPECT_EQ(rle.IsCoded(), 1);
  const std::vector<CPixel> expected = {2, 8, 0x80000003u, kA, kB, kC, 0x80000001u, kC, 4, kB, 0};
  EXPECT_EQ(std::vector<CPixel>(rle.data, rle.data + rle.size), expected);

  // One word short: the last run does not fit.
  CRLE tight;
  ASSERT_TRUE(tight.SetSize(9, 0));
  EXPECT_EQ(tight.EncodeRows(nav), kResultBadParameter);
  EXPECT_EQ(tight.IsCoded(), 0);
}

TEST(CRLE, EncodeCodesOrCopiesByTheEightyPercentRule) {
  CImage uniform(100, 100);
  CImNav(&uniform).Fill(kA);
  CRLE coded;
  ASSERT_EQ(coded.EncodeImage(&uniform), kResultSuccess);
  EXPECT_EQ(coded.IsCoded(), 1);
  EXPECT_EQ(coded.size, 301);
  EXPECT_EQ(coded.data[0], 100u);
  EXPECT_EQ(coded.data[99], 100u + 2 * 99);
  EXPECT_EQ(coded.data[100], 100u);
  EXPECT_EQ(coded.data[101], kA);

  // Noise does not shrink: a plain copy, addressed row after row.
  CImage noise(20, 10);
  CImNav noiseNav(&noise);
  std::mt19937 random(3);
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 20; ++x) noiseNav.GetRow(y)[x] = 0xFF000000u | random();
  }
  CRLE plain;
  ASSERT_EQ(plain.Encode(noiseNav), kResultSuccess);
  EXPECT_EQ(plain.IsCoded(), 0);
  EXPECT_EQ(plain.size, 200);
  EXPECT_EQ(plain.GetWidth(), 20);
  EXPECT_EQ(plain.GetHeight(), 10);
  plain.SeekPixel(7, 3);
  EXPECT_EQ(plain.GetCursor().at, plain.data + 3 * 20 + 7);
  EXPECT_EQ(plain.GetPixel(), noiseNav.GetRow(3)[7]);

  CImage compressed(20, 20);
  CImNav(&compressed).Fill(kA);
  ASSERT_EQ(compressed.Compress(), kResultSuccess);
  EXPECT_EQ(plain.EncodeImage(&compressed), kResultOutOfMemory);
}

TEST(CRLE, SeeksAndStepsReadEveryPixelBack) {
  CImage image(53, 29);
  CImNav nav(&image);
  FillWithRuns(nav, 11);
  CRLE rle;
  ASSERT_EQ(rle.Encode(nav), kResultSuccess);
  ASSERT_EQ(rle.IsCoded(), 1);

  // One walk from the first pixel crosses every row's end.
  rle.SeekPixel(0, 0);
  for (int32_t y = 0; y < 29; ++y) {
    for (int32_t x = 0; x < 53; ++x) ExpectSamePixel(rle.ReadPixel(), nav.GetRow(y)[x], x, y);
  }
  // Seeks into every run position, each followed by a few steps.
  for (int32_t y = 0; y < 29; y += 4) {
    for (int32_t x = 0; x < 53; ++x) {
      rle.SeekPixel(x, y);
      for (int32_t i = x; i < std::min(x + 3, 53); ++i) ExpectSamePixel(rle.ReadPixel(), nav.GetRow(y)[i], i, y);
    }
  }
  // A second cursor over the same block reads on its own and frees nothing.
  rle.SeekPixel(10, 10);
  {
    CRLEWrapper reader(rle);
    EXPECT_EQ(reader.size, rle.size);
    reader.SeekPixel(0, 28);
    for (int32_t x = 0; x < 53; ++x) ExpectSamePixel(reader.ReadPixel(), nav.GetRow(28)[x], x, 28);
  }
  ExpectSamePixel(rle.ReadPixel(), nav.GetRow(10)[10], 10, 10);
}

TEST(CRLE, TransparentPixelsOfARunTakeTheFirstOnesWord) {
  CImage image(20, 20);
  CImNav nav(&image);
  nav.Fill(kA);
  for (int32_t x = 0; x < 20; ++x) nav.GetRow(5)[x] = 0x00000000u + static_cast<CPixel>(x * 0x010203);
  nav.GetRow(5)[0] = 0x00ABCDEF;
  ASSERT_EQ(image.Compress(), kResultSuccess);
  ASSERT_EQ(image.IsCompressed(), 1);
  ASSERT_EQ(image.Decompress(), kResultSuccess);
  CImNav back(&image);
  for (int32_t x = 0; x < 20; ++x) EXPECT_EQ(back.GetRow(5)[x], 0x00ABCDEFu);
  EXPECT_EQ(back.GetRow(4)[19], kA);
}

TEST(CRLE8, ByteRunsHoldAtMost126) {
  CImage8 image(300, 10);
  CImNav8 nav(&image);
  nav.Fill(7);
  nav.GetRow(9)[299] = 8;
  CRLE8 rle;
  ASSERT_EQ(rle.EncodeImage8(&image), kResultSuccess);
  ASSERT_EQ(rle.IsCoded(), 1);
  const auto offset = [&rle](int32_t y) {
    uint32_t value;
    std::memcpy(&value, rle.data + 4 * y, 4);
    return value;
  };
  EXPECT_EQ(offset(0), 40u);
  EXPECT_EQ(offset(1), 46u);
  const std::vector<uint8_t> row0(rle.data + 40, rle.data + 46);
  EXPECT_EQ(row0, (std::vector<uint8_t>{126, 7, 126, 7, 48, 7}));
  // The last row ends in a repeat of 47 and a literal of the lone 8 at the
  // row's end; one spare byte follows.
  EXPECT_EQ(rle.size, 40 + 10 * 6 + 2 + 1);
  EXPECT_EQ(rle.data[40 + 9 * 6 + 4], 47);
  EXPECT_EQ(rle.data[40 + 9 * 6 + 6], 0x81);
  EXPECT_EQ(rle.data[40 + 9 * 6 + 7], 8);
  rle.SeekPixel(299, 9);
  EXPECT_EQ(rle.GetPixel(), 8);
  rle.SeekPixel(298, 9);
  EXPECT_EQ(rle.ReadPixel(), 7);
  EXPECT_EQ(rle.ReadPixel(), 8);
}

TEST(CRLE8, LiteralsAndRunsReadBack) {
  CImage8 image(311, 17);
  CImNav8 nav(&image);
  FillBytesWithRuns(nav, 5);
  CRLE8 rle;
  ASSERT_EQ(rle.Encode8(nav), kResultSuccess);
  ASSERT_EQ(rle.IsCoded(), 1);
  rle.SeekPixel(0, 0);
  for (int32_t y = 0; y < 17; ++y) {
    for (int32_t x = 0; x < 311; ++x) ASSERT_EQ(rle.ReadPixel(), nav.GetRow(y)[x]) << x << "," << y;
  }
  for (int32_t x = 0; x < 311; x += 7) {
    rle.SeekPixel(x, 16);
    ASSERT_EQ(rle.GetPixel(), nav.GetRow(16)[x]) << x;
  }
}

TEST(CRLE8, ChannelCodingsReadAlphaOrGreen) {
  CImage image(40, 12);
  CImNav nav(&image);
  for (int32_t y = 0; y < 12; ++y) {
    for (int32_t x = 0; x < 40; ++x) {
      // Alpha in long runs, green in runs of 5, the other channels noise.
      nav.GetRow(y)[x] = MakePixel(x < 20 ? 0 : 200, static_cast<uint32_t>(x * 7 + y), static_cast<uint32_t>(x / 5),
                                   static_cast<uint32_t>(x * 13));
    }
  }
  for (int32_t alpha = 0; alpha <= 1; ++alpha) {
    CRLE8 rle;
    ASSERT_EQ(rle.EncodeImage(&image, alpha), kResultSuccess);
    EXPECT_EQ(rle.IsCoded(), 1) << alpha;
    EXPECT_EQ(rle.EstimateChannelSize(nav, alpha), rle.size);
    rle.SeekPixel(0, 0);
    for (int32_t y = 0; y < 12; ++y) {
      for (int32_t x = 0; x < 40; ++x) {
        const CPixel p = nav.GetRow(y)[x];
        ASSERT_EQ(rle.ReadPixel(), alpha != 0 ? PixelAlpha(p) : PixelGreen(p)) << x << "," << y;
      }
    }
  }
  // A channel that does not shrink is copied plain.
  const Rect small{0, 0, 6, 6};
  CImNav smallNav(&image, &small);
  CRLE8 plain;
  ASSERT_EQ(plain.EncodeChannel(smallNav, 0), kResultSuccess);
  EXPECT_EQ(plain.IsCoded(), 0);
  EXPECT_EQ(plain.size, 36);
  EXPECT_EQ(plain.data[6 * 5 + 4], PixelGreen(nav.GetRow(5)[4]));
}

TEST(CRLE8, SetRawGivesAZeroedPlainBuffer) {
  CRLE8 rle;
  ASSERT_EQ(rle.SetRaw(5, 3), kResultSuccess);
  EXPECT_EQ(rle.IsCoded(), 0);
  EXPECT_EQ(rle.size, 15);
  EXPECT_EQ(rle.GetWidth(), 5);
  EXPECT_EQ(rle.GetHeight(), 3);
  for (int32_t i = 0; i < 15; ++i) EXPECT_EQ(rle.data[i], 0);
  EXPECT_EQ(rle.SetRaw(-1, 3), kResultOutOfMemory);
}

TEST(CRLERowSampler, MixesTwoClampedRowsAlongTheRow) {
  CImage image(31, 14);
  CImNav nav(&image);
  // Opaque, so that the decoded words equal the originals.
  FillWithRuns(nav, 21, true);
  CRLE rle;
  ASSERT_EQ(rle.Encode(nav), kResultSuccess);
  ASSERT_EQ(rle.IsCoded(), 1);
  const auto at = [&nav](int32_t x, int32_t y) {
    return nav.GetRow(std::clamp(y, 0, 13))[std::clamp(x, 0, 30)];
  };
  struct Walk {
    int32_t row;
    std::vector<int32_t> xs;
  };
  const Walk walks[] = {
      {-1, {-1, -1, 0, 1, 2, 3, 4, 5}},          // above the image: both rows are row 0
      {6, {-1, 0, 1, 5, 6, 7, 3, 4, 29, 30, 31}},  // jumps and the right edge
      {13, {28, 29, 30, 30}},                     // the last row with itself
  };
  for (const Walk& walk : walks) {
    CRLERowSampler sampler(&rle);
    sampler.Seek(-1, walk.row, walk.row + 1);
    int32_t f = 0;
    for (int32_t x : walk.xs) {
      const int32_t fx = (f * 37) & 255;
      const int32_t fy = (f * 91 + 5) & 255;
      ++f;
      CPixel out;
      sampler.Sample(&out, x, fx, fy);
      const CPixel expected = BilerpChannels(at(x, walk.row), at(x + 1, walk.row), at(x, walk.row + 1),
                                             at(x + 1, walk.row + 1), fx, fy);
      EXPECT_EQ(out, expected) << "row " << walk.row << " x " << x;
    }
  }

  CImage8 bytes(31, 14);
  CImNav8 byteNav(&bytes);
  FillBytesWithRuns(byteNav, 8);
  CRLE8 rle8;
  ASSERT_EQ(rle8.Encode8(byteNav), kResultSuccess);
  const auto byteAt = [&byteNav](int32_t x, int32_t y) {
    return byteNav.GetRow(std::clamp(y, 0, 13))[std::clamp(x, 0, 30)];
  };
  CRLE8RowSampler sampler(&rle8);
  sampler.Seek(-1, 3, 4);
  for (int32_t x = -1; x < 32; ++x) {
    EXPECT_EQ(sampler.Sample(x, 100, 200),
              Bilerp8(byteAt(x, 3), byteAt(x + 1, 3), byteAt(x, 4), byteAt(x + 1, 4), 100, 200))
        << x;
  }
}

TEST(CImageCompression, CompressesOnlyWhatShrinksByAFifth) {
  CImage surface(50, 50, 1);
  EXPECT_EQ(surface.Compress(), kResultSuccess);
  EXPECT_EQ(surface.IsCompressed(), 0);
  EXPECT_EQ(CImNav(&surface).IsValid(), 1);

  CImage narrow(8, 300);
  EXPECT_EQ(narrow.Compress(), kResultSuccess);
  EXPECT_EQ(narrow.IsCompressed(), 0);
  EXPECT_EQ(narrow.GetCompressedForm(), nullptr);

  CImage stripes(100, 100);
  CImNav stripesNav(&stripes);
  for (int32_t y = 0; y < 100; ++y) {
    for (int32_t x = 0; x < 100; ++x) stripesNav.GetRow(y)[x] = x % 2 == 0 ? kA : kB;
  }
  EXPECT_EQ(stripes.Compress(), kResultSuccess);
  EXPECT_EQ(stripes.IsCompressed(), 0);
  EXPECT_EQ(stripes.GetCompressedForm(), nullptr);

  CImage none;
  EXPECT_EQ(none.Compress(), kResultSuccess);
  EXPECT_EQ(none.IsCompressed(), 0);
  EXPECT_EQ(none.Decompress(), kResultSuccess);
}

TEST(CImageCompression, RoundTripsThirtyTwoAndEightBitImages) {
  CImage image(64, 48);
  CImNav nav(&image);
  FillWithRuns(nav, 99);
  CImage original(64, 48);
  CImNav originalNav(&original);
  for (int32_t y = 0; y < 48; ++y) std::memcpy(originalNav.GetRow(y), nav.GetRow(y), 64 * 4);
  nav.Detach();

  ASSERT_EQ(image.Compress(), kResultSuccess);
  ASSERT_EQ(image.IsCompressed(), 1);
  EXPECT_EQ(image.GetPixels(), nullptr);
  EXPECT_EQ(image.HasPixels(), 1);
  EXPECT_EQ(CImNav(&image).IsValid(), 0);
  EXPECT_EQ(image.Compress(), kResultSuccess);  // already compressed: nothing
  ASSERT_EQ(image.Decompress(), kResultSuccess);
  EXPECT_EQ(image.IsCompressed(), 0);
  CImNav back(&image);
  ASSERT_EQ(back.IsValid(), 1);
  for (int32_t y = 0; y < 48; ++y) {
    for (int32_t x = 0; x < 64; ++x) ExpectSamePixel(back.GetRow(y)[x], originalNav.GetRow(y)[x], x, y);
  }

  CImage8 mask(200, 30);
  CImNav8 maskNav(&mask);
  FillBytesWithRuns(maskNav, 4);
  std::vector<uint8_t> bytes(mask.GetPixels(), mask.GetPixels() + 200 * 30);
  maskNav.Detach();
  ASSERT_EQ(mask.Compress(), kResultSuccess);
  ASSERT_EQ(mask.IsCompressed(), 1);
  ASSERT_EQ(mask.Decompress(), kResultSuccess);
  EXPECT_EQ(std::vector<uint8_t>(mask.GetPixels(), mask.GetPixels() + 200 * 30), bytes);
}

TEST(CImageCompression, FreeingOrResizingDropsTheCompressedForm) {
  CImage image(30, 30);
  CImNav(&image).Fill(kA);
  ASSERT_EQ(image.Compress(), kResultSuccess);
  ASSERT_EQ(image.Resize(30, 30), kResultSuccess);
  EXPECT_EQ(image.IsCompressed(), 0);
  CImNav cleared(&image);
  ASSERT_EQ(cleared.IsValid(), 1);
  EXPECT_EQ(cleared.GetRow(29)[29], 0u);
  cleared.Detach();

  ASSERT_EQ(image.Compress(), kResultSuccess);
  ASSERT_EQ(image.IsCompressed(), 1);
  image.FreePixels();
  EXPECT_EQ(image.GetCompressedForm(), nullptr);
  EXPECT_EQ(image.HasPixels(), 0);

  CImage8 mask(30, 30);
  ASSERT_EQ(mask.Compress(), kResultSuccess);
  ASSERT_EQ(mask.IsCompressed(), 1);
  // Destroyed while compressed: the form goes with the image.
}
