/*
 * Exercises the image classes through their public calls: size, storage kind and row layout after
 * allocation, locking, resizing, failed allocations, surfaces, drawing contexts and held
 * compression. An image is either a heap block or a platform surface, and the tests follow that
 * choice through allocate, free and allocate again. Results are checked through the image's own
 * getters, through a navigator over its pixels, or through the surface functions of the platform
 * layer. Failure cases matter as much as successes, because an image without pixels is a legal
 * state that still reports a size and a kind.
 */
#include "framework/imaging/image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "framework/core/memory_hooks.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// Destroys an image the way the program does.
struct Destroy {
  void operator()(CImageBase* image) const { image->destroy(1); }
};
using ImagePtr = std::unique_ptr<CImageBase, Destroy>;

// Compares whole rows, padding included, so leftovers beyond the visible width are found too. The
// product is formed in 64 bits. With a height of 0 the loop never runs, and the pixel pointer is
// not read.
bool AllZero(const CImageBase& image) {
  const int64_t bytes = static_cast<int64_t>(image.GetRowBytes()) * image.GetHeight();
  for (int64_t i = 0; i < bytes; ++i) {
    if (image.GetPixels()[i] != 0) return false;
  }
  return true;
}

}  // namespace

TEST(CImageBase, NewImagesAreEmptyResourceObjectsOfTheirDepth) {
  struct Case {
    ImagePtr image;
    int32_t bits;
  };
  // The 16-bit image is built from the surface flag alone: it has no size yet, but already reports
  // the surface kind that its first allocation will use, as the last expectation checks.
  Case cases[] = {
      {ImagePtr(new CImage()), 32},     {ImagePtr(new CImage8()), 8},
      {ImagePtr(new CImage16(1)), 16},  {ImagePtr(new CImage24()), 24},
      {ImagePtr(new CImage64(0, 0)), 64},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.image, nullptr);
    EXPECT_EQ(c.image->GetBitsPerPixel(), c.bits);
    EXPECT_EQ(c.image->GetResourceWord(), 0x696D6167u);  // 'imag'
    EXPECT_EQ(c.image->GetOrigin(), (Point{0, 0}));
  }
  EXPECT_EQ(cases[0].image->HasPixels(), 0);
  EXPECT_EQ(cases[0].image->GetWidth(), 0);
  EXPECT_EQ(cases[0].image->GetPixels(), nullptr);
  EXPECT_EQ(cases[2].image->IsDIB(), 1);
}

TEST(CImageBase, RowBytesByDepthAndStorage) {
  // The widths are chosen so that padding shows. Three 8-bit pixels take 3 bytes on the heap but 4
  // as a surface, and three 16-bit pixels grow from 6 to 8 as a surface. Five 24-bit pixels need
  // 15 bytes and take 16 in both kinds of storage.
  CImage8 byte3;
  byte3.Allocate(3, 2);
  CImage8 byteDib3;
  byteDib3.AllocateDIB(3, 2);
  CImage8 byte5(5, 2);
  CImage16 word3Dib(3, 2, 1);
  CImage image5(5, 2);
  CImage imageDib5(5, 2, 1);
  CImage24 triple5;
  triple5.Allocate(5, 2);
  CImage24 tripleDib5(1);
  tripleDib5.Allocate(5, 2);
  CImage64 quad5(5, 2);

  struct Case {
    const char* what;
    CImageBase* image;
    int32_t rowBytes;
    int32_t dib;
  };
  const Case cases[] = {
      {"8-bit heap, 3 wide", &byte3, 3, 0},       {"8-bit surface, 3 wide", &byteDib3, 4, 1},
      {"8-bit heap, 5 wide", &byte5, 5, 0},       {"16-bit surface, 3 wide", &word3Dib, 8, 1},
      {"32-bit heap, 5 wide", &image5, 20, 0},    {"32-bit surface, 5 wide", &imageDib5, 20, 1},
      {"24-bit heap, 5 wide", &triple5, 16, 0},   {"24-bit surface, 5 wide", &tripleDib5, 16, 1},
      {"64-bit heap, 5 wide", &quad5, 40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.image->HasPixels(), 1);
    EXPECT_EQ(c.image->GetRowBytes(), c.rowBytes);
    EXPECT_EQ(c.image->IsDIB(), c.dib);
    EXPECT_EQ(c.image->GetDIBSection() != nullptr, c.dib == 1);
    // Stored with the pixels, before any lock: the threads that lock one
    // image at once (the bands of a render) then only read them.
    EXPECT_EQ(c.image->GetStoredRowBytes(), c.rowBytes);
    // The stride counts whole pixels, so integer division drops a remainder: 16 bytes at 3 per
    // pixel give 5. For the 16-bit surface, 8 / 2 gives 4, one more than its width of 3.
    EXPECT_EQ(c.image->GetRowStride(), c.rowBytes / c.image->GetBytesPerPixel());
    // Row 1 starts one row of bytes on, padding and all.
    void* row1 = nullptr;
    const Point at{0, 1};
    ASSERT_EQ(c.image->LockPixels(&row1, &at), kResultSuccess);
    EXPECT_EQ(static_cast<uint8_t*>(row1) - c.image->GetPixels(), c.rowBytes);
    EXPECT_EQ(c.image->GetStoredRowBytes(), c.rowBytes);
    EXPECT_EQ(c.image->GetRowStride(), c.rowBytes / c.image->GetBytesPerPixel());
    EXPECT_TRUE(AllZero(*c.image));
  }
}

TEST(CImageBase, LockPixelsAddressesThePointUnchecked) {
  CImage image(10, 4);
  void* pixels = nullptr;
  const Point at{2, 1};
  ASSERT_EQ(image.LockPixels(&pixels, &at), kResultSuccess);
  // Row 1 begins at 10 x 4 = 40 bytes, and pixel 2 adds 2 x 4 = 8, which makes 48.
  EXPECT_EQ(static_cast<uint8_t*>(pixels), image.GetPixels() + 48);
  EXPECT_EQ(image.GetRowStride(), 10);

  ASSERT_EQ(image.Lock(&pixels), kResultSuccess);
  EXPECT_EQ(pixels, image.GetPixels());
  EXPECT_EQ(image.UnlockPixels(&at), kResultSuccess);
  EXPECT_EQ(image.Unlock(), kResultSuccess);
}

TEST(CImageBase, LockWithoutPixelsFailsWithANullPointer) {
  CImage image;
  int dummy = 0;
  // Starting from a non-null address proves that the failing lock itself writes the null; a
  // pointer that began as null would pass either way.
  void* pixels = &dummy;
  EXPECT_EQ(image.Lock(&pixels), kResultGenericFailure);
  EXPECT_EQ(pixels, nullptr);
}

TEST(CImageBase, ResizeToTheSameSizeClearsInPlace) {
  CImage image(4, 3);
  // Kept to show that an unchanged size reuses the same block. The fill below covers it fully: 4
  // pixels x 4 bytes x 3 rows = 48 bytes.
  uint8_t* const block = image.GetPixels();
  std::memset(block, 0xAB, 4 * 4 * 3);
  EXPECT_EQ(image.Resize(4, 3), kResultSuccess);
  EXPECT_EQ(image.GetPixels(), block);
  EXPECT_TRUE(AllZero(image));

  // 6 x 2 also comes to 48 bytes, so equal byte counts must not be mistaken for equal dimensions:
  // width and height have to change.
  EXPECT_EQ(image.ResizeTo(Point{6, 2}), kResultSuccess);
  EXPECT_EQ(image.GetWidth(), 6);
  EXPECT_EQ(image.GetHeight(), 2);
  EXPECT_EQ(image.HasPixels(), 1);
  EXPECT_TRUE(AllZero(image));
}

TEST(CImageBase, ResizeToTheSameSizeWithoutPixelsAllocates) {
  // Freed pixels keep the size; resizing to it must not answer success with
  // nothing to address.
  CImage image(4, 3);
  image.FreePixels();
  EXPECT_EQ(image.GetWidth(), 4);
  EXPECT_EQ(image.HasPixels(), 0);
  EXPECT_EQ(image.Resize(4, 3), kResultSuccess);
  EXPECT_EQ(image.HasPixels(), 1);
  EXPECT_NE(image.GetPixels(), nullptr);

  // A new image already reports 0 x 0, so the requested size matches although nothing was ever
  // allocated. Comparing sizes alone would wrongly skip the allocation.
  CImage never;
  EXPECT_EQ(never.Resize(0, 0), kResultSuccess);
  EXPECT_EQ(never.HasPixels(), 1);
}

TEST(CImageBase, AllocateZeroBySizeHasPixels) {
  CImage image;
  EXPECT_EQ(image.Allocate(0, 0), kResultSuccess);
  EXPECT_EQ(image.HasPixels(), 1);
  EXPECT_NE(image.GetPixels(), nullptr);
  // Zero width is valid for a navigator as long as the image has pixels; validity depends on the
  // block, not on the area.
  CImNav nav(&image);
  EXPECT_EQ(nav.IsValid(), 1);
  EXPECT_EQ(nav.GetWidth(), 0);
}

TEST(CImageBase, SizesThatCannotBeHeldFailWithOutOfMemory) {
  struct Case {
    int32_t width, height, dib;
  };
  const Case cases[] = {
      {70000, 70000, 0},       // more than the hooks can serve in one block
      {INT32_MAX, 1, 0},       // a row that overflows 32 bits
      {-1, 5, 0},
      {5, -1, 0},
      {70000, 70000, 1},
      {-3, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " dib " << c.dib);
    // Each case starts with a working 2 x 2 image, so the failed call must also drop the old
    // pixels. The refused width and height are still reported afterwards, which means a size on
    // its own does not prove that there is anything to address.
    CImage image(2, 2, c.dib);
    EXPECT_EQ(image.Allocate(c.width, c.height), kResultOutOfMemory);
    EXPECT_EQ(image.HasPixels(), 0);
    EXPECT_EQ(image.GetPixels(), nullptr);
    EXPECT_EQ(image.GetWidth(), c.width);
    EXPECT_EQ(image.GetHeight(), c.height);
    EXPECT_EQ(image.IsDIB(), c.dib);
    CImNav nav(&image);
    EXPECT_EQ(nav.IsValid(), 0);
  }
  // The sized constructor reports nothing; the image simply has no pixels.
  CImage big(70000, 70000);
  EXPECT_EQ(big.HasPixels(), 0);
}

TEST(CImageBase, AllocateOnASurfaceImageMakesASurfaceAgain) {
  CImage image(3, 3, 1);
  const plat::Surface* first = image.GetDIBSection();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(image.GetPixels(), plat::SurfaceBits(first));
  EXPECT_EQ(image.Allocate(7, 2), kResultSuccess);
  ASSERT_NE(image.GetDIBSection(), nullptr);
  EXPECT_EQ(plat::GetSurfaceFormat(image.GetDIBSection()).width, 7);
  // Freeing removes the surface but not the surface kind, so the plain Allocate below makes a
  // surface again without being told to.
  image.FreePixels();
  EXPECT_EQ(image.IsDIB(), 1);
  EXPECT_EQ(image.GetDIBSection(), nullptr);
  EXPECT_EQ(image.Allocate(2, 2), kResultSuccess);
  EXPECT_NE(image.GetDIBSection(), nullptr);
}

TEST(CImageBase, SurfaceFormatsCarryTheDepthsMasks) {
  CImage16 rgb565(4, 2, 1);
  const plat::SurfaceFormat& f16 = plat::GetSurfaceFormat(rgb565.GetDIBSection());
  EXPECT_EQ(f16.bitsPerPixel, 16);
  EXPECT_EQ(f16.redMask, 0xF800u);
  EXPECT_EQ(f16.greenMask, 0x07E0u);
  EXPECT_EQ(f16.blueMask, 0x001Fu);
  EXPECT_EQ(f16.height, 2);

  CImage argb(4, 2, 1);
  const plat::SurfaceFormat& f32 = plat::GetSurfaceFormat(argb.GetDIBSection());
  EXPECT_EQ(f32.bitsPerPixel, 32);
  EXPECT_EQ(f32.redMask, 0xFF0000u);
  EXPECT_EQ(f32.greenMask, 0xFF00u);
  EXPECT_EQ(f32.blueMask, 0xFFu);

  // A heap 16-bit image holds plain 16-bit values.
  CImage16 grey(2, 1);
  EXPECT_EQ(grey.GetDIBSection(), nullptr);
  CImNav16 nav(&grey);
  nav.Fill(0xBEEF);
  EXPECT_EQ(reinterpret_cast<uint16_t*>(grey.GetPixels())[1], 0xBEEF);
}

TEST(CImageBase, SixtyFourBitSurfacesAreRefused) {
  // Begins with heap pixels. The refused surface leaves none of them behind, yet the image now
  // counts as a surface image.
  CImage64 image(2, 2);
  EXPECT_EQ(image.AllocateDIB(2, 2), kResultOutOfMemory);
  EXPECT_EQ(image.HasPixels(), 0);
  EXPECT_EQ(image.IsDIB(), 1);
}

TEST(CImageBase, DrawingContextDrawsIntoTheImagesSurface) {
  CImage image(5, 5, 1);
  plat::DrawContext* dc = image.GetDC();
  ASSERT_NE(dc, nullptr);
  // Asking again before a release hands back the same context rather than a second one.
  EXPECT_EQ(image.GetDC(), dc);
  EXPECT_EQ(plat::SelectedSurface(dc), image.GetDIBSection());
  image.ReleaseDC();
  // A fresh context is made after a release; freeing the pixels drops it too.
  plat::DrawContext* again = image.GetDC();
  ASSERT_NE(again, nullptr);
  image.FreePixels();
  EXPECT_EQ(image.HasPixels(), 0);
  // Leak checking of the test run catches a context or surface left behind.
  CImage heap(2, 2);
  // A heap image can supply a context too. It goes out of scope without ReleaseDC, so its
  // destruction has to clean up.
  EXPECT_NE(heap.GetDC(), nullptr);
}

TEST(CImageBase, ClearPixelsZeroesEveryByte) {
  CImage24 image;
  image.Allocate(5, 3);
  // A row of five 24-bit pixels occupies 16 bytes, so the fill reaches the padding byte, and
  // clearing has to reach it as well.
  std::memset(image.GetPixels(), 0x5A, 16 * 3);
  image.ClearPixels();
  EXPECT_TRUE(AllZero(image));
  CImage none;
  none.ClearPixels();  // nothing to clear, nothing happens
  EXPECT_EQ(none.HasPixels(), 0);
}

TEST(CImage, HeldCompressedUntilDecompressed) {
  CImage image(20, 20);
  // The navigator is a temporary that ends with this statement, so none is left on the image when
  // it is compressed.
  CImNav(&image).Fill(0xFF112233);
  EXPECT_EQ(image.Compress(), kResultSuccess);
  EXPECT_EQ(image.IsCompressed(), 1);
  EXPECT_NE(image.GetCompressedForm(), nullptr);
  // Compressed pixels still count as pixels, but a navigator refuses them. HasPixels alone
  // therefore does not say that the pixels can be addressed.
  EXPECT_EQ(image.HasPixels(), 1);
  EXPECT_EQ(CImNav(&image).IsValid(), 0);
  EXPECT_EQ(image.Decompress(), kResultSuccess);
  EXPECT_EQ(image.GetCompressedForm(), nullptr);
  CImNav nav(&image);
  ASSERT_EQ(nav.IsValid(), 1);
  // The last pixel of the last row shows that the whole image came back, not just its start.
  EXPECT_EQ(nav.GetRow(19)[19], 0xFF112233u);
}

TEST(CImage, MadeAndDestroyedThroughTheHooks) {
  void* block = MemAlloc(sizeof(CImage));
  ASSERT_NE(block, nullptr);
  // Placement new builds the image in the hooks' block, so destroy(1) below is the sole release.
  // It runs while a drawing context is still out.
  CImage* image = new (block) CImage(8, 8, 1);
  EXPECT_EQ(image->HasPixels(), 1);
  EXPECT_NE(image->GetDC(), nullptr);
  image->destroy(1);
}
