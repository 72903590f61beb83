/*
 * Checks that the image wrappers work directly on memory the caller owns and never release it. One
 * templated routine runs the same sequence on each wrapper kind: fill a buffer, wrap it, try to
 * resize, compress and free it, destroy the wrapper, then compare the buffer. The other tests
 * write through navigators or an image copy and read the result from the plain arrays underneath.
 */
#include "app/layers/image_wrappers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "framework/core/memory_hooks.h"
#include "framework/imaging/image_copy.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// Builds a wrapper of each kind with the allocation hooks, as the layer code
// does, over a buffer of the hooks that the test owns.
template <typename Wrapper>
Wrapper* NewWrapper(int32_t width, int32_t height, void* pixels) {
  void* block = MemAlloc(sizeof(Wrapper));
  // Placement new over a hook allocation pairs with the later destroy(1), which gives back the
  // wrapper object but not its pixels.
  return block == nullptr ? nullptr : new (block) Wrapper(width, height, pixels);
}

template <typename Wrapper>
void ExpectBufferSurvivesAndWrapperLeavesItAlone(int32_t row_bytes) {
  // A width of 5 makes a 24-bit row 15 bytes, so the rounding up to 16 shows in the row size.
  const int32_t width = 5, height = 3;
  const uint32_t bytes = static_cast<uint32_t>(row_bytes * height);
  uint8_t* buffer = static_cast<uint8_t*>(MemAlloc(bytes));
  ASSERT_NE(buffer, nullptr);
  // Neighbouring bytes differ, so a shifted or cleared buffer is noticed.
  for (uint32_t i = 0; i < bytes; ++i) buffer[i] = static_cast<uint8_t>(i * 7 + 1);

  Wrapper* wrapper = NewWrapper<Wrapper>(width, height, buffer);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper->GetRowBytes(), row_bytes);
  EXPECT_EQ(wrapper->HasPixels(), 1);
  EXPECT_EQ(wrapper->IsDIB(), 0);

  // None of these may touch the size or let go of the caller's memory.
  EXPECT_EQ(wrapper->Resize(width * 2, height + 4), kResultSuccess);
  EXPECT_EQ(wrapper->ResizeTo(Point{1, 1}), kResultSuccess);
  EXPECT_EQ(wrapper->Compress(), kResultSuccess);
  wrapper->FreePixels();
  EXPECT_EQ(wrapper->GetWidth(), width);
  EXPECT_EQ(wrapper->GetHeight(), height);
  EXPECT_EQ(wrapper->GetPixels(), buffer);
  EXPECT_EQ(wrapper->HasPixels(), 1);
  EXPECT_EQ(wrapper->IsCompressed(), 0);

  wrapper->destroy(1);
  // Had the wrapper freed the buffer, the sanitizer would stop here.
  for (uint32_t i = 0; i < bytes; ++i) ASSERT_EQ(buffer[i], static_cast<uint8_t>(i * 7 + 1)) << i;
  // The test allocated the buffer, so it frees it, once the wrapper is gone.
  MemFree(buffer);
}

TEST(ImageWrappers, NeverResizeCompressOrFreeTheWrappedMemory) {
  ExpectBufferSurvivesAndWrapperLeavesItAlone<CImWrapper>(5 * 4);
  ExpectBufferSurvivesAndWrapperLeavesItAlone<CIm16Wrapper>(5 * 2);
  ExpectBufferSurvivesAndWrapperLeavesItAlone<CIm24Wrapper>(16);  // 15 rounded up to 4
}

TEST(ImageWrappers, StackWrapperOverStackMemory) {
  // An array on the stack must not reach a heap free, so the wrapper's destructor has to let go of
  // it first.
  CPixel pixels[4] = {1, 2, 3, 4};
  { CImWrapper wrapper(2, 2, pixels); }
  EXPECT_EQ(pixels[3], 4u);
}

TEST(ImageWrappers, NavigatorsAddressTheWrappedRows) {
  const int32_t width = 7, height = 4;
  CPixel argb[width * height] = {};
  uint16_t grey[width * height] = {};
  CImWrapper image32(width, height, argb);
  CIm16Wrapper image16(width, height, grey);

  CImNav nav32(&image32);
  CImNav16 nav16(&image16);
  ASSERT_TRUE(nav32.IsValid());
  ASSERT_TRUE(nav16.IsValid());
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // The values are unique per pixel: x = 6, y = 3 gives 306 here and 3006 in the grey image.
      nav32.GetRow(y)[x] = static_cast<CPixel>(0xFF000000u | static_cast<uint32_t>(y * 100 + x));
      nav16.GetRow(y)[x] = static_cast<uint16_t>(y * 1000 + x);
    }
  }
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      EXPECT_EQ(argb[y * width + x], 0xFF000000u | static_cast<uint32_t>(y * 100 + x)) << x << "," << y;
      // Indexing by y * width holds only if rows have no padding. A grey row is 14 bytes, which
      // rounding to a multiple of 4 would turn into 16.
      EXPECT_EQ(grey[y * width + x], y * 1000 + x) << x << "," << y;
    }
  }

  // A sub-rectangle starts at its own pixel of the caller's memory.
  const Rect inner{2, 1, 5, 3};
  CImNav part(&image32, &inner);
  ASSERT_TRUE(part.IsValid());
  // Row 0 of the part is argb[9] and row 1 is argb[16], so navigator rows count from the
  // rectangle's top while the stride stays that of the whole image.
  EXPECT_EQ(part.GetRow(0), &argb[1 * width + 2]);
  EXPECT_EQ(part.GetRow(1), &argb[2 * width + 2]);
}

TEST(ImageWrappers, ImageOperationsWriteIntoTheWrappedMemory) {
  // Half-transparent and fully transparent pixels are included, so the comparison also shows that
  // the copy does not blend.
  CPixel source_pixels[6] = {0xFF112233u, 0xFF445566u, 0xFF778899u, 0x80AABBCCu, 0x00000000u, 0xFFFFFFFFu};
  CPixel target_pixels[6] = {};
  CImWrapper source(3, 2, source_pixels);
  CImWrapper target(3, 2, target_pixels);
  EXPECT_EQ(CopyImageOverlap(&target, &source), kResultSuccess);
  EXPECT_EQ(std::memcmp(source_pixels, target_pixels, sizeof(source_pixels)), 0);
}

}  // namespace
