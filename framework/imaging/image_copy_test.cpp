/*
 * Exercises the copies, the wrapped scroll and the tiling on small images whose results can be
 * worked out by hand or by a simple per-pixel rule. The helpers build an image of a given depth,
 * put a raw value into its first pixel, fill an area with repeatable noise and read a 32-bit image
 * back as a flat list. The overlap and scroll tests take such a list before the operation and
 * compare every pixel of the whole image afterwards, so a stray write outside the area shows up
 * too.
 */
#include "framework/imaging/image_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// Ends an image through its own destroy call instead of delete, so that one pointer type can own
// the images of every depth MakeImage builds.
struct Destroy {
  void operator()(CImageBase* image) const { image->destroy(1); }
};
using ImagePtr = std::unique_ptr<CImageBase, Destroy>;

// A depth without a case of its own gets the 32-bit image. The 24-bit image is built empty and
// allocated afterwards, while the others take their size in the constructor.
ImagePtr MakeImage(int32_t bytesPerPixel, int32_t width, int32_t height) {
  switch (bytesPerPixel) {
    case 1:
      return ImagePtr(new CImage8(width, height));
    case 2:
      return ImagePtr(new CImage16(width, height));
    case 3: {
      ImagePtr image(new CImage24());
      image->Allocate(width, height);
      return image;
    }
    case 8:
      return ImagePtr(new CImage64(width, height));
    default:
      return ImagePtr(new CImage(width, height));
  }
}

void PutValue(CImageBase* image, uint64_t value) {
  // As many bytes are copied as the depth has, from the start of value, so the low end of the
  // number lands in the pixel on little-endian machines. The image must hold at least one pixel.
  std::memcpy(image->GetPixels(), &value, static_cast<size_t>(image->GetBytesPerPixel()));
}

uint64_t GetValue(const CImageBase* image) {
  // Starting from zero leaves the bytes above the pixel's depth clear, so the result can be
  // compared with a full 64-bit expectation.
  uint64_t value = 0;
  std::memcpy(&value, image->GetPixels(), static_cast<size_t>(image->GetBytesPerPixel()));
  return value;
}

void FillNoise(CImNav& nav, uint32_t seed) {
  // A fixed seed makes the noise the same on every run, so a failure can be repeated. Neighbouring
  // pixels are very unlikely to be equal, which lets a shift by one row or column be noticed.
  std::mt19937 random(seed);
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    for (int32_t x = 0; x < nav.GetWidth(); ++x) nav.GetRow(y)[x] = 0xFF000000u | random();
  }
}

// Rows are joined without padding, so pixel (x, y) sits at y * width + x. The image must be plain,
// because the pixels are reached through a navigator.
std::vector<CPixel> Pixels(CImage* image) {
  CImNav nav(image);
  std::vector<CPixel> out;
  for (int32_t y = 0; y < nav.GetHeight(); ++y) out.insert(out.end(), nav.GetRow(y), nav.GetRow(y) + nav.GetWidth());
  return out;
}

}  // namespace

TEST(CopyNavigatorPixels, ConvertsBetweenDepths) {
  struct Case {
    int32_t from;
    int32_t to;
    uint64_t value;
    uint64_t expected;
  };
  // The values sit where rounding or channel order would show. 256 to 8 bits gives 0, which tells
  // division by 257 from taking the high byte. 0x11223344 to 8 bits gives (34 + 51 + 68) / 3 = 51,
  // with the alpha 0x11 left out. 0x00332211 to 16 bits gives 102 x 65535 / 765 = 8738. 0x80FF0001
  // to 64 bits widens each channel on its own, alpha included.
  const Case cases[] = {
      {1, 2, 255, 65535},
      {1, 4, 0x40, 0xFF404040},
      {1, 8, 0x12, 0xFFFF121212121212},
      {2, 1, 65535, 255},
      {2, 1, 256, 0},
      {2, 4, 0x8000, 0xFF7F7F7F},
      {2, 8, 0x1234, 0xFFFF123412341234},
      {4, 1, 0xFFFFFFFF, 255},
      {4, 1, 0x11223344, (0x22 + 0x33 + 0x44) / 3},
      {4, 2, 0xFFFFFFFF, 65535},
      {4, 2, 0x00332211, (0x33 + 0x22 + 0x11) * 65535 / 765},
      {4, 8, 0xFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
      {4, 8, 0x80FF0001, 0x8080FFFF00000101},
      {8, 1, 0xFFFFFFFFFFFFFFFF, 255},
      {8, 1, 0x0000030003000300, 0x900 / 768},
      {8, 2, 0x0000000100020003, 2},
      {8, 4, 0x8000800080008000, 0x80808080},
  };
  for (const Case& c : cases) {
    ImagePtr source = MakeImage(c.from, 1, 1);
    ImagePtr target = MakeImage(c.to, 1, 1);
    PutValue(source.get(), c.value);
    CImNavBase sourceNav(source.get());
    CImNavBase targetNav(target.get());
    EXPECT_EQ(CopyNavigatorPixels(&targetNav, &sourceNav), kResultSuccess);
    EXPECT_EQ(GetValue(target.get()), c.expected) << c.from << " -> " << c.to << " of " << std::hex << c.value;
  }
}

TEST(CopyNavigatorPixels, RefusesBadAreasAndSkipsThreeBytePairs) {
  CImage source(4, 4);
  CImNav(&source).Fill(0xFF00FF00);
  CImage target(3, 4);
  CImNavBase sourceNav(&source);
  CImNavBase targetNav(&target);
  EXPECT_EQ(CopyNavigatorPixels(&targetNav, &sourceNav), kResultBadParameter);
  EXPECT_EQ(CopyNavigatorRows(&targetNav, &sourceNav), kResultBadParameter);
  // A refused copy must not have written anything: the pixel is still the zero the new image began
  // with.
  EXPECT_EQ(CImNav(&target).GetRow(0)[0], 0u);
  EXPECT_EQ(CopyNavigatorPixels(nullptr, &sourceNav), kResultBadParameter);
  CImage none;
  // A navigator on an image without pixels is not valid, which the copy reports as a bad argument.
  CImNavBase invalid(&none);
  EXPECT_EQ(CopyNavigatorPixels(&invalid, &sourceNav), kResultBadParameter);

  // Another depth: the sizes must match too.
  CImage8 bytes(3, 4);
  CImNavBase bytesNav(&bytes);
  EXPECT_EQ(CopyNavigatorPixels(&bytesNav, &sourceNav), kResultBadParameter);

  // An empty target is done at once, whatever the source.
  const Rect away{50, 50, 60, 60};
  // The rectangle lies wholly outside the 3 x 4 image, which leaves the navigator valid but empty.
  // The sizes differ from the source's, so success also shows that emptiness is tested first.
  CImNavBase empty(&target, &away);
  EXPECT_EQ(CopyNavigatorPixels(&empty, &sourceNav), kResultSuccess);

  CImage24 triple;
  triple.Allocate(4, 4);
  CImNavBase tripleNav(&triple);
  // The sizes match here, so the call gets as far as the choice of conversion, finds none for 4 to
  // 3 bytes and succeeds with the target untouched.
  EXPECT_EQ(CopyNavigatorPixels(&tripleNav, &sourceNav), kResultSuccess);
  for (int32_t i = 0; i < triple.GetRowBytes() * 4; ++i) EXPECT_EQ(triple.GetPixels()[i], 0);
}

TEST(CopyNavigatorPixels, CopiesWithinOneImageWhicheverWayTheAreasOverlap) {
  struct Case {
    Rect target;
    Rect source;
  };
  // Rectangles are left, top, right, bottom, with right and bottom exclusive. Together the cases
  // reach the three row orders of the copy: upward for a lower target, downward for a higher one,
  // and memmove within a row when the tops are equal.
  const Case cases[] = {
      {{0, 1, 6, 6}, {0, 0, 6, 5}},  // one row down: bottom row first
      {{0, 0, 6, 5}, {0, 1, 6, 6}},  // one row up
      {{1, 0, 6, 6}, {0, 0, 5, 6}},  // one pixel right within the same rows
      {{0, 0, 5, 6}, {1, 0, 6, 6}},  // one pixel left
      {{2, 3, 5, 6}, {1, 1, 4, 4}},  // down and right
  };
  for (const Case& c : cases) {
    CImage image(6, 6);
    CImNav nav(&image);
    FillNoise(nav, 7);
    const std::vector<CPixel> before = Pixels(&image);
    CImNavBase targetNav(&image, &c.target);
    CImNavBase sourceNav(&image, &c.source);
    ASSERT_EQ(CopyNavigatorPixels(&targetNav, &sourceNav), kResultSuccess);
    for (int32_t y = 0; y < 6; ++y) {
      for (int32_t x = 0; x < 6; ++x) {
        const bool inTarget = x >= c.target.left && x < c.target.right && y >= c.target.top && y < c.target.bottom;
        // A pixel inside the target is expected to hold what stood at the same place in the source
        // area before the copy, and one outside it to be unchanged. In the last case (2, 3) maps
        // to (1, 1), which is entry 7 of the list.
        const int32_t sx = inTarget ? x - c.target.left + c.source.left : x;
        const int32_t sy = inTarget ? y - c.target.top + c.source.top : y;
        EXPECT_EQ(nav.GetRow(y)[x], before[sy * 6 + sx]) << x << "," << y;
      }
    }
  }
}

TEST(CopyImageOverlap, CopiesTheSharedTopLeftPart) {
  CImage source(10, 20);
  CImNav(&source).Fill(0xFF123456);
  CImage target(20, 10);
  CImNav(&target).Fill(0xFF000001);
  // Sizes 10 x 20 and 20 x 10 share 10 x 10. The checks below take the last shared pixel, (9, 9),
  // the first one right of the part, (10, 0), and the far corner of the target.
  ASSERT_EQ(CopyImageOverlap(&target, &source), kResultSuccess);
  CImNav nav(&target);
  EXPECT_EQ(nav.GetRow(9)[9], 0xFF123456u);
  EXPECT_EQ(nav.GetRow(0)[10], 0xFF000001u);
  EXPECT_EQ(nav.GetRow(9)[19], 0xFF000001u);

  CImage none;
  // Having nothing to copy counts as success, for an image without pixels and for a null one
  // alike.
  EXPECT_EQ(CopyImageOverlap(&target, &none), kResultSuccess);
  EXPECT_EQ(CopyImageOverlap(nullptr, &source), kResultSuccess);
}

TEST(CopyImageOverlap, ReadsCompressedSourcesAndKeepsACompressedTargetCompressed) {
  CImage source(40, 30);
  CImNav sourceNav(&source);
  sourceNav.Fill(0xFF0000FF);
  // One row of 40 different colours in an otherwise uniform picture makes the coding handle both
  // long runs and single pixels.
  for (int32_t x = 0; x < 40; ++x) sourceNav.GetRow(12)[x] = 0xFF000000u | static_cast<CPixel>(x);
  const std::vector<CPixel> plain = Pixels(&source);
  // The navigator lets go of the image before it is compressed, in the same order CopyImageOverlap
  // keeps for its target.
  sourceNav.Detach();
  ASSERT_EQ(source.Compress(), kResultSuccess);
  ASSERT_EQ(source.IsCompressed(), 1);

  CImage target(40, 30);
  // The temporary navigator ends with this statement, so none is open when the next line
  // compresses the image.
  CImNav(&target).Fill(0xFFFFFFFF);
  ASSERT_EQ(target.Compress(), kResultSuccess);
  ASSERT_EQ(CopyImageOverlap(&target, &source), kResultSuccess);
  EXPECT_EQ(source.IsCompressed(), 1);
  EXPECT_EQ(target.IsCompressed(), 1);
  // The target has to be plain again before Pixels can open a navigator on it.
  ASSERT_EQ(target.Decompress(), kResultSuccess);
  EXPECT_EQ(Pixels(&target), plain);

  // The copy constructor yields a plain image with the decoded pixels.
  CImage copy(source);
  EXPECT_EQ(copy.IsCompressed(), 0);
  EXPECT_EQ(copy.GetWidth(), 40);
  EXPECT_EQ(Pixels(&copy), plain);
}

// A compressed image copied into another depth converts as a plain one does,
// whichever way, and stays compressed.
TEST(CopyImageOverlap, ConvertsACompressedSourceOfAnotherDepth) {
  CImage8 mask(40, 12);
  CImNav8(&mask).Fill(0x30);
  // A different value in the very last pixel shows that decoding runs to the end of the image and
  // does not just repeat the first run.
  CImNav8(&mask).GetRow(11)[39] = 0x90;
  ASSERT_EQ(mask.Compress(), kResultSuccess);
  ASSERT_EQ(mask.IsCompressed(), 1);
  CImage copy(&mask);
  ASSERT_EQ(copy.HasPixels(), 1);
  EXPECT_EQ(CImNav(&copy).GetRow(0)[0], 0xFF303030u);
  EXPECT_EQ(CImNav(&copy).GetRow(11)[39], 0xFF909090u);
  // The shared part is 30 x 12, narrower than the 40-wide mask, so decoding has to skip the last
  // 10 pixels of a row to start the next one correctly.
  CImage wide(30, 20);
  EXPECT_EQ(CopyImageOverlap(&wide, &mask), kResultSuccess);
  EXPECT_EQ(CImNav(&wide).GetRow(5)[20], 0xFF303030u);
  EXPECT_EQ(mask.IsCompressed(), 1);

  CImage colour(40, 12);
  CImNav(&colour).Fill(0xFF102030);
  ASSERT_EQ(colour.Compress(), kResultSuccess);
  ASSERT_EQ(colour.IsCompressed(), 1);
  CImage8 grey(40, 12);
  EXPECT_EQ(CopyImageOverlap(&grey, &colour), kResultSuccess);
  // The opposite direction, 32 bits to 8, goes through a 32-bit intermediate image. The index is
  // that of the last pixel, as 8-bit rows have no padding, and the expected grey is (16 + 32 + 48)
  // / 3 = 32.
  EXPECT_EQ(grey.GetPixels()[40 * 12 - 1], (0x10 + 0x20 + 0x30) / 3);
}

TEST(CopyCompressedIntoNavigator, DecodesOnlyMatchingDepthsThatAreLargeEnough) {
  CImage8 mask(30, 20);
  CImNav8(&mask).Fill(9);
  CImNav8(&mask).GetRow(19)[29] = 4;
  ASSERT_EQ(mask.Compress(), kResultSuccess);

  CImage8 bytes(30, 20);
  CImNavBase bytesNav(&bytes);
  ASSERT_EQ(CopyCompressedIntoNavigator(&bytesNav, &mask), kResultSuccess);
  EXPECT_EQ(bytes.GetPixels()[0], 9);
  EXPECT_EQ(bytes.GetPixels()[30 * 20 - 1], 4);

  // A 32-bit target reads 32-bit forms only.
  CImage wide(30, 20);
  CImNavBase wideNav(&wide);
  // The sizes match, so it is the depth that causes the refusal: an 8-bit mask has no 32-bit form.
  // CopyImageOverlap is the call that converts such a pair.
  EXPECT_EQ(CopyCompressedIntoNavigator(&wideNav, &mask), kResultBadParameter);
  // Larger than the compressed image: refused before reading past its form.
  CImage8 large(31, 20);
  CImNavBase largeNav(&large);
  EXPECT_EQ(CopyCompressedIntoNavigator(&largeNav, &mask), kResultBadParameter);
  // A plain source holds no form to read.
  EXPECT_EQ(CopyCompressedIntoNavigator(&bytesNav, &bytes), kResultBadParameter);
}

TEST(CImageCopy, ConvertsFromTheSourceDepth) {
  CImage8 grey(3, 2);
  CImNav8(&grey).Fill(0x7F);
  CImage copy(&grey);
  ASSERT_EQ(copy.HasPixels(), 1);
  EXPECT_EQ(copy.GetBitsPerPixel(), 32);
  EXPECT_EQ(copy.IsDIB(), 0);
  EXPECT_EQ(CImNav(&copy).GetRow(1)[2], 0xFF7F7F7Fu);

  // The cast picks the constructor that takes a base image; a null source leaves the new image
  // without pixels.
  CImage none(static_cast<const CImageBase*>(nullptr));
  EXPECT_EQ(none.HasPixels(), 0);
  CImage empty;
  CImage fromEmpty(empty);
  EXPECT_EQ(fromEmpty.HasPixels(), 0);
}

TEST(ScrollNavigatorWrapped, MovesContentsCyclically) {
  CImage row(4, 1);
  CImNav rowNav(&row);
  for (int32_t x = 0; x < 4; ++x) rowNav.GetRow(0)[x] = 0xA0 + x;
  // With width 4 and a shift of 1, the last pixel is the part saved aside, the other three slide
  // right and it comes back in front.
  ASSERT_EQ(ScrollNavigatorWrapped(&rowNav, Point{1, 0}), kResultSuccess);
  EXPECT_EQ(Pixels(&row), (std::vector<CPixel>{0xA3, 0xA0, 0xA1, 0xA2}));

  // Against the rule pixel (x, y) = old ((x - dx) mod w, (y - dy) mod h), over
  // a part of a larger image that must stay untouched outside the part.
  const Point offsets[] = {{0, -1}, {3, 0}, {-2, 0}, {1, 2}, {-7, 5}, {13, -4}, {0, 6}, {6, 0}, {0, 0}};
  for (const Point offset : offsets) {
    CImage image(9, 8);
    CImNav nav(&image);
    FillNoise(nav, 3);
    const std::vector<CPixel> before = Pixels(&image);
    const Rect part{1, 1, 7, 6};  // 6 x 5
    CImNavBase partNav(&image, &part);
    ASSERT_EQ(ScrollNavigatorWrapped(&partNav, offset), kResultSuccess);
    for (int32_t y = 0; y < 8; ++y) {
      for (int32_t x = 0; x < 9; ++x) {
        CPixel expected = before[y * 9 + x];
        if (x >= 1 && x < 7 && y >= 1 && y < 6) {
          // Subtracting 1 turns image coordinates into those of the part, and adding it at the end
          // turns them back. The second remainder makes negative values positive: x = 1 with
          // offset 3 gives -3, then 3, so the pixel comes from column 4.
          const int32_t sx = ((x - 1 - offset.x) % 6 + 6) % 6 + 1;
          const int32_t sy = ((y - 1 - offset.y) % 5 + 5) % 5 + 1;
          expected = before[sy * 9 + sx];
        }
        EXPECT_EQ(nav.GetRow(y)[x], expected) << offset.x << "," << offset.y << " at " << x << "," << y;
      }
    }
  }

  CImage8 bytes(5, 3);
  for (int32_t i = 0; i < 15; ++i) bytes.GetPixels()[i] = static_cast<uint8_t>(i);
  CImNavBase bytesNav(&bytes);
  // Moving down by 1 brings the old last row, 10 to 14, to the top, and moving right by 2 turns it
  // into 13, 14, 10, 11, 12. An odd width and one-byte pixels check that lengths are scaled by the
  // depth.
  ASSERT_EQ(ScrollNavigatorWrapped(&bytesNav, Point{2, 1}), kResultSuccess);
  const std::vector<uint8_t> expected = {13, 14, 10, 11, 12, 3, 4, 0, 1, 2, 8, 9, 5, 6, 7};
  EXPECT_EQ(std::vector<uint8_t>(bytes.GetPixels(), bytes.GetPixels() + 15), expected);

  EXPECT_EQ(ScrollNavigatorWrapped(nullptr, Point{1, 1}), kResultBadParameter);
}

TEST(TileNavigator, RepeatsThePatternFromTheAlignedStart) {
  CImage pattern(3, 2);
  CImNav patternNav(&pattern);
  const CPixel p = 0xFF0000A0, q = 0xFF0000B0, r = 0xFF0000C0;
  patternNav.GetRow(0)[0] = p;
  patternNav.GetRow(0)[1] = q;
  patternNav.GetRow(0)[2] = r;
  // The second row differs from the first by 0x100, so the six pattern pixels are distinct and a
  // wrong start in either direction is seen.
  for (int32_t x = 0; x < 3; ++x) patternNav.GetRow(1)[x] = patternNav.GetRow(0)[x] + 0x100;

  CImage row(7, 1);
  CImNavBase rowNav(&row);
  CImNavBase whole(&pattern);
  ASSERT_EQ(TileNavigator(&rowNav, &whole, 0), kResultSuccess);
  EXPECT_EQ(Pixels(&row), (std::vector<CPixel>{p, q, r, p, q, r, p}));
  ASSERT_EQ(TileNavigator(&rowNav, &whole, 1), kResultSuccess);
  // 7 mod 3 leaves 1, so alignment 1 starts at column 3 - 1 - 1 = 1, which holds q.
  EXPECT_EQ(Pixels(&row)[0], q);

  // Target 7 x 4 (7 mod 3 = 1, 4 mod 2 = 0): the pattern column and row the
  // tiling starts with, by alignment.
  struct Case {
    int32_t alignment;
    int32_t column;
    int32_t row;
  };
  // The expected starts follow from the remainders 1 and 0. Alignment 2 starts at row 2 - 0 - 1 =
  // 1. Alignment 4 halves the remainders, both giving 0, and so starts at column 2 and row 1.
  const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {4, 2, 1}};
  for (const Case& c : cases) {
    CImage target(7, 4);
    CImNavBase targetNav(&target);
    CImNavBase source(&pattern);
    ASSERT_EQ(TileNavigator(&targetNav, &source, c.alignment), kResultSuccess);
    CImNav nav(&target);
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 7; ++x) {
        EXPECT_EQ(nav.GetRow(y)[x], patternNav.GetRow((c.row + y) % 2)[(c.column + x) % 3])
            << c.alignment << " at " << x << "," << y;
      }
    }
  }

  CImage target(7, 3);
  CImNavBase targetNav(&target);
  CImNavBase source(&pattern);
  // 5 lies just past the last known alignment and is refused although both areas are good.
  EXPECT_EQ(TileNavigator(&targetNav, &source, 5), kResultBadParameter);
  EXPECT_EQ(TileNavigator(&targetNav, nullptr, 0), kResultBadParameter);
}

TEST(TileNavigator, ConvertsBetweenThirtyTwoAndEightBits) {
  CImage8 grey(2, 1);
  grey.GetPixels()[0] = 0x10;
  grey.GetPixels()[1] = 0x20;
  CImage colour(5, 1);
  ASSERT_EQ(TileImageInto(&colour, &grey, 0), kResultSuccess);
  EXPECT_EQ(Pixels(&colour), (std::vector<CPixel>{0xFF101010, 0xFF202020, 0xFF101010, 0xFF202020, 0xFF101010}));

  CImage8 back(3, 2);
  ASSERT_EQ(TileImageInto(&back, &colour, 0), kResultSuccess);
  // The pattern is one row high, so both target rows repeat it. Index 4 is column 1 of the second
  // row, where the colour 0xFF202020 turns back into 0x20.
  EXPECT_EQ(back.GetPixels()[4], 0x20);

  // 16-bit areas are not tiled.
  CImage16 words(3, 1);
  // The call succeeds without writing, so the first word is still zero.
  ASSERT_EQ(TileImageInto(&words, &colour, 0), kResultSuccess);
  EXPECT_EQ(reinterpret_cast<uint16_t*>(words.GetPixels())[0], 0);

  // A compressed image has no navigator.
  CImage plain(30, 30);
  ASSERT_EQ(plain.Compress(), kResultSuccess);
  // The call fails on the target's navigator, before any tiling is tried.
  EXPECT_EQ(TileImageInto(&plain, &grey, 0), kResultOutOfMemory);
}
