/*
 * Checks what sets the image depths apart: how each turns down a resource load, which of them can
 * be held compressed, and how four channels are packed into one 64-bit pixel. Reports are read
 * back as the message boxes that the headless dialogs record.
 */
#include "framework/imaging/image_depths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/imaging/pixel_navigator.h"
#include "platform/dialogs.h"

namespace {

// The recorded boxes live outside the fixture, so they are reset on both sides: the counts below
// must hold this test's boxes only, and none may stay for a later test.
class ImageDepthsTest : public testing::Test {
 protected:
  void SetUp() override { plat::HeadlessDialogs::Reset(); }
  void TearDown() override { plat::HeadlessDialogs::Reset(); }
};

}  // namespace

TEST_F(ImageDepthsTest, SixteenAndTwentyFourBitLoadsReportOncePerCallAndSucceed) {
  CImage16 grey;
  // The 1 is the DIB flag. No size is given, so nothing is allocated, and the image still has no
  // pixels at the end.
  CImage24 triple(1);
  EXPECT_EQ(grey.GetFromRes(vCString(u"brush"), nullptr, nullptr), kResultSuccess);
  EXPECT_EQ(grey.GetFromRes(7, nullptr, nullptr), kResultSuccess);
  EXPECT_EQ(triple.GetFromRes(vCString(u"paper"), nullptr, nullptr), kResultSuccess);
  EXPECT_EQ(triple.GetFromRes(8, nullptr, nullptr), kResultSuccess);

  const std::vector<plat::MessageBoxRecord> boxes = plat::HeadlessDialogs::MessageBoxes();
  // An ASSERT, because the lines below index the list. Both overloads report the same text, so the
  // boxes come in pairs by class.
  ASSERT_EQ(boxes.size(), 4u);
  const std::u16string message = u"The function has not been written yet.\n";
  EXPECT_EQ(boxes[0].text, message + u"CImage16::GetFromRes");
  EXPECT_EQ(boxes[1].text, message + u"CImage16::GetFromRes");
  EXPECT_EQ(boxes[2].text, message + u"CImage24::GetFromRes");
  EXPECT_EQ(boxes[3].text, message + u"CImage24::GetFromRes");
  EXPECT_EQ(boxes[0].caption, u"Error.");

  // The images are left as they were: without pixels.
  EXPECT_EQ(grey.HasPixels(), 0);
  EXPECT_EQ(triple.HasPixels(), 0);
}

TEST_F(ImageDepthsTest, SixtyFourBitLoadsAnswerNotImplementedSilently) {
  // Given pixels from the start, so that the last check shows a refused load keeping them.
  CImage64 cells(3, 3);
  EXPECT_EQ(cells.GetFromRes(vCString(u"cells"), nullptr, nullptr), kResultNotImplemented);
  EXPECT_EQ(cells.GetFromRes(1, nullptr, nullptr), kResultNotImplemented);
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
  EXPECT_EQ(cells.HasPixels(), 1);
}

TEST_F(ImageDepthsTest, OnlyTheEightBitImageCanBeHeldCompressed) {
  CImage8 mask(16, 16);
  EXPECT_EQ(mask.IsDIB(), 0);
  EXPECT_EQ(mask.Compress(), kResultSuccess);
  EXPECT_EQ(mask.IsCompressed(), 1);
  EXPECT_NE(mask.GetCompressedForm(), nullptr);
  // A navigator made while the image is compressed is not valid; one made after Decompress is.
  EXPECT_EQ(CImNav8(&mask).IsValid(), 0);
  EXPECT_EQ(mask.Decompress(), kResultSuccess);
  EXPECT_EQ(mask.GetCompressedForm(), nullptr);
  EXPECT_EQ(CImNav8(&mask).IsValid(), 1);

  // The others cannot be compressed at all: the base answers 0 and keeps the pixels.
  CImage24 triple;
  triple.Allocate(16, 16);
  EXPECT_EQ(triple.Compress(), kResultSuccess);
  // Success from Compress does not mean that the image is now compressed; only IsCompressed tells.
  EXPECT_EQ(triple.IsCompressed(), 0);
  EXPECT_EQ(CImNav24(&triple).IsValid(), 1);
}

TEST_F(ImageDepthsTest, SixtyFourBitPixelsHoldFourSixteenBitChannels) {
  CImage64 cells(2, 1);
  ASSERT_EQ(cells.HasPixels(), 1);
  EXPECT_EQ(cells.GetRowBytes(), 16);
  auto* pixels = reinterpret_cast<CPixel64*>(cells.GetPixels());
  pixels[1] = MakePixel64(0xFFFF, 0x1234, 0x5678, 0x9ABC);
  // The arguments fill the value from the top down, 16 bits each: alpha in bits 48 to 63, then
  // red, green, and blue in bits 0 to 15.
  EXPECT_EQ(pixels[1], 0xFFFF123456789ABCull);
  EXPECT_EQ(Pixel64Alpha(pixels[1]), 0xFFFFu);
  EXPECT_EQ(Pixel64Red(pixels[1]), 0x1234u);
  EXPECT_EQ(Pixel64Green(pixels[1]), 0x5678u);
  EXPECT_EQ(Pixel64Blue(pixels[1]), 0x9ABCu);
}
