/*
 * Checks the mask widget's drawing, hit testing, compression, pooling and list selection against
 * real small images. The fixture installs a pool set and gives the widget a 4 by 4 size, and each
 * test then swaps in masks of known bytes and compares single pixels or return codes. Most masks
 * are handed over by SetImage or a list, so the tests delete none of them.
 */
#include "framework/text_widgets/mask_widget.h"

#include <gtest/gtest.h>

#include "framework/core/resource_pool.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_list.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/widget_effect.h"

namespace {

CImage8* FilledMask(int32_t width, int32_t height, uint8_t value) {
  CImage8* mask = new CImage8(width, height);
  CImNav8(mask).Fill(value);
  return mask;
}

CPixel At(CImage& image, int32_t x, int32_t y) { return CImNav(&image).GetRow(y)[x]; }

class MaskWidget : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAppResourcePools(&pools_);
    widget_.SetSize(4, 4, 0);
  }
  // Runs before the fixture's members are destroyed, so the application never points at a pool set
  // that is gone.
  void TearDown() override { SetAppResourcePools(nullptr); }

  CResourcePoolSet pools_;  // outlives the widget, which may show pooled masks
  CMaskWidget widget_;
};

TEST_F(MaskWidget, DrawsTheColourThroughTheMask) {
  struct Case {
    uint32_t colour;
    uint8_t mask;
    int32_t opacity;
  } cases[] = {
      {0xFF336699u, 255, 255},  // the colour exactly
      {0xFF336699u, 0, 255},    // nothing
      {0x80FF0000u, 255, 255},  // drawn alpha 128, composited
      {0xFF00FF00u, 128, 200},
  };
  for (const Case& c : cases) {
    widget_.SetColour(c.colour, 0);
    ASSERT_EQ(widget_.SetImage(FilledMask(4, 4, c.mask), 0, 0), kResultSuccess);
    CImage target(4, 4);
    CImNav(&target).Fill(0xFF202020u);
    ASSERT_EQ(widget_.Draw({0, 0, 4, 4}, &target, c.opacity), kResultSuccess);
    // Repeats the widget's own integer arithmetic so that rounding has to match exactly. The four
    // cases give d = 255, 0, 128 and 100, which covers the direct write, the skipped pixel and two
    // composited ones.
    const uint32_t t = ((c.mask + 1u) * (c.colour >> 8)) >> 24;
    const uint32_t d = (t * (static_cast<uint32_t>(c.opacity) + 1)) >> 8;
    CPixel expected = 0xFF202020u;
    if (d == 255) {
      expected = (t << 24) | (c.colour & 0xFFFFFFu);
    } else if (d != 0) {
      CompositePixelAlpha(&expected, d, (t << 24) | (c.colour & 0xFFFFFFu));
    }
    EXPECT_EQ(At(target, 2, 2), expected) << std::hex << c.colour << " " << int(c.mask);
  }
}

TEST_F(MaskWidget, OpaqueFillsEvenWhereTheMaskIsEmpty) {
  // The colour's alpha is 0x40 and the mask is all zero, so either one would show in the result if
  // opaque drawing took notice of it.
  widget_.SetColour(0x40123456u, 0);
  ASSERT_EQ(widget_.SetImage(FilledMask(4, 4, 0), 0, 0), kResultSuccess);
  widget_.SetOpaque(1);
  CImage target(4, 4);
  ASSERT_EQ(widget_.Draw({0, 0, 4, 4}, &target, 255), kResultSuccess);
  EXPECT_EQ(At(target, 0, 0), 0xFF123456u);
  EXPECT_EQ(At(target, 3, 3), 0xFF123456u);
}

TEST_F(MaskWidget, AMaskSmallerThanTheWidgetDrawsOnlyWhereItReaches) {
  widget_.SetSize(8, 8, 0);
  ASSERT_EQ(widget_.SetImage(FilledMask(3, 2, 255), 0, 0), kResultSuccess);  // the widget keeps its size
  widget_.SetColour(0xFF0000FFu, 0);
  CImage target(8, 8);
  ASSERT_EQ(widget_.Draw({0, 0, 8, 8}, &target, 255), kResultSuccess);
  EXPECT_EQ(At(target, 2, 1), 0xFF0000FFu);
  // The target is never filled, so 0 here means the pixel was left as the new image had it. Column
  // 3 and row 2 are the first ones past the 3 by 2 mask.
  EXPECT_EQ(At(target, 3, 1), 0u);
  EXPECT_EQ(At(target, 2, 2), 0u);
  EXPECT_EQ(widget_.HitTest({2, 1}), 1);  // hit opacity 0 hits everywhere
  widget_.SetHitOpacity(10);
  EXPECT_EQ(widget_.HitTest({2, 1}), 1);
  // The point lies inside the 8 by 8 widget but outside the mask, which no longer counts once a
  // hit opacity is set.
  EXPECT_EQ(widget_.HitTest({5, 5}), 0);
}

TEST_F(MaskWidget, DrawsAndHitTestsAlikeFromItsCompressedForm) {
  // Rows of long runs, more than eight of them, so that the coding pays;
  // one odd byte shows a row read from the wrong place.
  CImage8* mask = new CImage8(16, 12);
  CImNav8 bytes(mask);
  for (int32_t y = 0; y < 12; ++y) {
    uint8_t* row = bytes.GetRow(y);
    for (int32_t x = 0; x < 16; ++x) row[x] = x < 4 ? 0 : x < 12 ? 255 : 128;
  }
  bytes.GetRow(5)[6] = 60;
  // Sizing to the image takes the widget from 4 by 4 to 16 by 12, so the whole mask is drawn
  // below.
  ASSERT_EQ(widget_.SetImage(mask, 1, 0), kResultSuccess);
  widget_.SetColour(0xFF336699u, 0);
  widget_.SetHitOpacity(100);
  CImage plain(16, 12), compressed(16, 12);
  CImNav(&plain).Fill(0xFF202020u);
  CImNav(&compressed).Fill(0xFF202020u);
  ASSERT_EQ(widget_.Draw({0, 0, 16, 12}, &plain, 255), kResultSuccess);
  // Shows that the odd byte is visible in the plain drawing; otherwise the later comparison could
  // not reveal a misplaced row.
  EXPECT_NE(At(plain, 6, 5), At(plain, 6, 4));
  // With a hit opacity of 100 the points meet the bytes 0, 60, 255 and 128, so two miss and two
  // hit, and the second is the odd byte.
  const int32_t hits[] = {widget_.HitTest({2, 3}), widget_.HitTest({6, 5}), widget_.HitTest({8, 5}),
                          widget_.HitTest({13, 11})};
  EXPECT_EQ(hits[0], 0);
  EXPECT_EQ(hits[1], 0);
  EXPECT_EQ(hits[2], 1);
  ASSERT_EQ(widget_.CompressImage(), kResultSuccess);
  ASSERT_EQ(widget_.IsImageCompressed(), 1);
  ASSERT_EQ(widget_.Draw({0, 0, 16, 12}, &compressed, 255), kResultSuccess);
  for (int32_t y = 0; y < 12; ++y) {
    // ASSERT stops at the first differing pixel, which keeps one shifted row from printing a long
    // list of failures.
    for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(At(compressed, x, y), At(plain, x, y)) << x << "," << y;
  }
  EXPECT_EQ(widget_.HitTest({2, 3}), hits[0]);
  EXPECT_EQ(widget_.HitTest({6, 5}), hits[1]);
  EXPECT_EQ(widget_.HitTest({8, 5}), hits[2]);
  EXPECT_EQ(widget_.HitTest({13, 11}), hits[3]);
}

TEST_F(MaskWidget, ResizingAPooledMaskLeavesThePoolEntryAlone) {
  CImage8* shared = FilledMask(4, 4, 77);
  ASSERT_EQ(AddToResourcePool(kResourcePoolImages, shared), kResultSuccess);
  // A second widget shows the same pooled mask, to prove that resizing the first one disturbs
  // neither the pool's entry nor its other users.
  CMaskWidget other;
  other.SetSize(4, 4, 0);
  ASSERT_EQ(widget_.SetImage(shared, 0, 0), kResultSuccess);
  ASSERT_EQ(other.SetImage(shared, 0, 0), kResultSuccess);
  widget_.SetColour(0x80FFFFFFu, 0);
  // The new size differs from the mask's 4 by 4, which is what makes OnSized replace the pooled
  // mask.
  ASSERT_EQ(widget_.SetSize(6, 5, 0), kResultSuccess);
  EXPECT_NE(widget_.GetImage(), shared);
  EXPECT_EQ(widget_.GetImage()->GetWidth(), 6);
  EXPECT_EQ(widget_.GetImage()->GetPixels()[0], 0x80);  // painted with the colour's alpha
  EXPECT_EQ(shared->GetWidth(), 4);
  EXPECT_EQ(shared->GetPixels()[0], 77);
  EXPECT_EQ(other.GetImage(), shared);
}

TEST_F(MaskWidget, SizingAndLists) {
  CMaskWidget empty;
  // One side of zero is enough to count as no area.
  EXPECT_EQ(empty.SetSize(0, 5, 0), kResultSuccess);
  EXPECT_EQ(empty.GetImage(), nullptr);  // no mask for a widget without area
  EXPECT_EQ(empty.SetSize(3, 2, 0), kResultSuccess);
  ASSERT_NE(empty.GetImage(), nullptr);
  EXPECT_EQ(empty.GetImage()->GetPixels()[0], 0xFF);  // white is opaque

  // The fixture's widget has a mask but no list yet, so selecting fails and the index reads 0.
  EXPECT_EQ(widget_.SelectImageById(5, 0, 0), kResultBadParameter);
  EXPECT_EQ(widget_.GetImageIndex(), 0);
  vCImageList8* list = new vCImageList8(1);  // owns its masks, each marked pooled
  CImage8* first = FilledMask(2, 2, 1);
  CImage8* second = FilledMask(3, 3, 2);
  first->SetResourceId(10);
  second->SetResourceId(11);
  list->AddImage(first);
  list->AddImage(second);
  ASSERT_EQ(widget_.SetImageList(list), kResultSuccess);
  EXPECT_EQ(widget_.SelectImageById(11, 1, 0), kResultSuccess);
  EXPECT_EQ(widget_.GetImage(), second);
  // The widget took the mask's width because size_to_image was 1; the later selections pass 0.
  EXPECT_EQ(widget_.GetWidth(), 3);
  EXPECT_EQ(widget_.SelectImageById(99, 0, 0), kResultSuccess);  // an absent id shows the first entry
  EXPECT_EQ(widget_.GetImage(), first);
  // The index stays at -1 although the first entry is shown, which is why the first NextImage
  // below lands on that entry again and the second call moves on.
  EXPECT_EQ(widget_.GetImageIndex(), -1);
  EXPECT_EQ(widget_.NextImage(0, 0), kResultSuccess);  // from -1 to the first entry
  EXPECT_EQ(widget_.GetImage(), first);
  EXPECT_EQ(widget_.NextImage(0, 0), kResultSuccess);
  EXPECT_EQ(widget_.GetImage(), second);
}

}  // namespace
