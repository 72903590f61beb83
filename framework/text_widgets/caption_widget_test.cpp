/*
 * Checks a caption from the outside: each test changes settings or loads a block, then reads back
 * sizes, mask pixels or stored values. The expected widths (17 for "Hi", 39 for "Hello", 85 for
 * "Hello World") hold only for the typeface and 16 pixel size the fixture sets. Setters get
 * relayout 1 where the new size is measured straight after, and refresh 0 throughout. The loading
 * tests build blocks in memory as a byte count followed by chunks.
 */
#include "framework/text_widgets/caption_widget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/core/text_list.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/font_test_support.h"

namespace {

using test_resources::Name16;
using test_resources::U32;

// Copies each row only up to the width, so the result has no row padding and pixel (x, y) sits at
// y * width + x, as the rotation test indexes it.
std::vector<uint8_t> MaskBytes(CImage8* mask) {
  std::vector<uint8_t> bytes;
  CImNav8 nav(mask);
  for (int32_t y = 0; y < nav.GetHeight(); ++y) bytes.insert(bytes.end(), nav.GetRow(y), nav.GetRow(y) + nav.GetWidth());
  return bytes;
}

uint8_t MaskAt(CImage8* mask, int32_t x, int32_t y) { return CImNav8(mask).GetRow(y)[x]; }

// A chunk: its tag as a number, then the payload.
std::string Chunk(const char (&tag)[5], const std::string& payload) { return U32(MakeTypeTag(tag)) + payload; }
std::string Float(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return U32(bits);
}

class CaptionWidget : public font_test::FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    caption_.SetFontName(u"Liberation Sans", 0, 0);
    caption_.SetPixelSize(16, 0, 0);
  }
  CTxWidget caption_;
};

TEST_F(CaptionWidget, TheWidgetTakesTheSizeOfItsText) {
  uint32_t colour = 0;
  caption_.GetColour(&colour);
  EXPECT_EQ(colour, 0xFF000000u);
  EXPECT_EQ(caption_.GetTextListIndex(), -1);
  EXPECT_EQ(caption_.GetImageIndex(), 0);
  ASSERT_EQ(caption_.SetText(u"Hello", 1, 0), kResultSuccess);
  EXPECT_EQ(caption_.GetWidth(), 39);
  EXPECT_EQ(caption_.GetHeight(), 22);  // round((20 + 1.5) x 1)
  ASSERT_NE(caption_.GetImage(), nullptr);
  EXPECT_EQ(caption_.GetImage()->GetWidth(), 39);
  ASSERT_EQ(caption_.SetBold(1, 1, 0), kResultSuccess);  // only the regular face is installed
  EXPECT_EQ(caption_.GetWidth(), 39);
  ASSERT_EQ(caption_.SetText(u"Hello World", 1, 0), kResultSuccess);
  EXPECT_EQ(caption_.GetWidth(), 85);
  vCString text;
  caption_.GetText(text);
  EXPECT_EQ(text, u"Hello World");
  // The mask comes from the text alone.
  EXPECT_EQ(caption_.SetImage(new CImage8(2, 2), 1, 0), kResultSuccess);
  // A 2 x 2 mask was just offered with size_to_image 1; the width would be 2 had it been taken.
  EXPECT_EQ(caption_.GetWidth(), 85);
}

TEST_F(CaptionWidget, QuarterTurnsTurnTheRenderedMask) {
  ASSERT_EQ(caption_.SetText(u"Hi", 1, 0), kResultSuccess);
  CImage8* mask = caption_.GetImage();
  const int32_t W = mask->GetWidth(), H = mask->GetHeight();
  const std::vector<uint8_t> upright = MaskBytes(mask);
  // Each rotation is compared with the upright copy, not with the turn before it, so the setting
  // is absolute: going from 1 to 2 gives a half turn, not three quarters.
  for (int32_t rotation : {1, 2, 3}) {
    ASSERT_EQ(caption_.SetRotation(rotation, 1, 0), kResultSuccess);
    mask = caption_.GetImage();
    const bool sideways = rotation != 2;
    ASSERT_EQ(mask->GetWidth(), sideways ? H : W);
    ASSERT_EQ(mask->GetHeight(), sideways ? W : H);
    EXPECT_EQ(caption_.GetWidth(), mask->GetWidth());
    for (int32_t y = 0; y < H; ++y) {
      for (int32_t x = 0; x < W; ++x) {
        const uint8_t v = upright[static_cast<size_t>(y) * W + x];
        // Where upright pixel (x, y) lands. With the 17 x 22 mask of this text, the top left pixel
        // (0, 0) goes to (0, 16), the bottom left, for rotation 1; to (16, 21) for 2; and to (21,
        // 0), the top right, for 3.
        const uint8_t turned = rotation == 1   ? MaskAt(mask, y, W - 1 - x)
                               : rotation == 2 ? MaskAt(mask, W - 1 - x, H - 1 - y)
                                               : MaskAt(mask, H - 1 - y, x);
        ASSERT_EQ(turned, v) << "rotation " << rotation << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(CaptionWidget, AFixedSizeTurnedCaptionKeepsItsMaskSize) {
  caption_.SetSizeToText(0);
  caption_.SetSize(40, 10, 0);
  ASSERT_EQ(caption_.SetText(u"Up", 0, 0), kResultSuccess);
  // The turned text has to fit the fixed 40 x 10 mask; the sides do not swap to 10 x 40 as they do
  // for a caption sized to its text.
  ASSERT_EQ(caption_.SetRotation(1, 1, 0), kResultSuccess);
  EXPECT_EQ(caption_.GetImage()->GetWidth(), 40);
  EXPECT_EQ(caption_.GetImage()->GetHeight(), 10);
  EXPECT_EQ(caption_.GetWidth(), 40);
}

TEST_F(CaptionWidget, TheColourChoosesTheCoverageTableAndRendersAgain) {
  ASSERT_EQ(caption_.SetText(u"Hi", 1, 0), kResultSuccess);
  EXPECT_EQ(caption_.GetTextRenderer().light_colour, 0);
  caption_.SetColour(0xFFF0F0F0u, 0);
  EXPECT_EQ(caption_.GetTextRenderer().light_colour, 1);
  EXPECT_EQ(caption_.GetTextRenderer().colour, 0xFFF0F0F0u);
  // The channels are 127, 127 and 126; their mean of 126.67 counts as 126 because the fraction is
  // dropped.
  caption_.SetColour(0xFF7F7F7Eu, 0);  // a mean of 126 is dark
  EXPECT_EQ(caption_.GetTextRenderer().light_colour, 0);
}

TEST_F(CaptionWidget, TextListsStepThroughTheirEntries) {
  EXPECT_EQ(caption_.SelectTextListEntry(0, 1, 0), kResultBadParameter);
  EXPECT_EQ(caption_.NextTextListEntry(1, 0), kResultBadParameter);
  CTextList* list = new CTextList;
  list->AddEntry(u"Hi", 0);
  list->AddEntry(u"Hello", 1);
  // The caption takes the list over on success, so the test does not delete it.
  ASSERT_EQ(caption_.SetTextList(list), kResultSuccess);
  EXPECT_EQ(caption_.SelectTextListEntry(2, 1, 0), kResultBadParameter);
  ASSERT_EQ(caption_.SelectTextListEntry(1, 1, 0), kResultSuccess);
  EXPECT_EQ(caption_.GetWidth(), 39);
  EXPECT_EQ(caption_.GetTextListIndex(), 1);
  // Entry 1 is the last of two, so the step wraps to entry 0, and the width falling from 39 to 17
  // shows that the text was rendered again.
  ASSERT_EQ(caption_.NextTextListEntry(1, 0), kResultSuccess);
  EXPECT_EQ(caption_.GetTextListIndex(), 0);
  EXPECT_EQ(caption_.GetWidth(), 17);
}

TEST_F(CaptionWidget, LoadsFromItsDataBlockAndRendersOnceAfterwards) {
  const std::string chunks = Chunk("font", Name16(u"Liberation Sans")) + Chunk("fsiz", Float(16.0f)) +
                             Chunk("fjst", Name16(u"Centre")) + Chunk("colr", U32(0xFF102030u)) +
                             Chunk("text", Name16(u"Hello"));
  test_resources::ResourceFileBuilder file;
  file.Entry(WidgetTypeTag::kTxWidget, 40, u"Caption", U32(static_cast<uint32_t>(chunks.size())) + chunks);
  // The length promises 8 bytes but the entry holds only the 4 of the tag, so the load has to fail
  // with a message and no widget.
  file.Entry(WidgetTypeTag::kTxWidget, 41, u"Broken", U32(8) + Chunk("fbld", ""));
  vCMemFile stream;
  file.WriteTo(stream);
  CTxWidget* loaded = CTxWidget::NewByName(u"Caption", &stream, nullptr);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetResourceId(), 40);
  EXPECT_EQ(loaded->GetAlignment(), CTextRenderer::kAlignLeft);  // only "centre" and "center" centre
  EXPECT_EQ(loaded->GetPixelSize(), 16);
  EXPECT_EQ(loaded->GetWidth(), 39);
  EXPECT_EQ(loaded->GetTextRenderer().colour, 0xFF102030u);
  delete loaded;
  plat::HeadlessDialogs::Reset();
  EXPECT_EQ(CTxWidget::NewByName(u"Broken", &stream, nullptr), nullptr);
  EXPECT_FALSE(plat::HeadlessDialogs::MessageBoxes().empty());
}

TEST_F(CaptionWidget, APixelSizeFromADamagedBlockIsHeldToWholeNumbers) {
  // Sizes no integer holds come in as the nearest one that does (no font
  // takes them, so the block is refused); a size that is no number is 0.
  const struct {
    float size;
    // Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
    int32_t pixels;
  } cases[] = {{1e30f, INT32_MAX}, {-1e30f, INT32_MIN}, {std::nanf(""), 0}, {2.5f, 2}, {3.5f, 4}};
  for (const auto& c : cases) {
    CTxWidget widget;
    const std::string chunks = Chunk("font", Name16(u"Liberation Sans")) + Chunk("fsiz", Float(c.size));
    const std::string data = U32(static_cast<uint32_t>(chunks.size())) + chunks;
    vCMemFile block;
    block.WriteRaw(data.data(), static_cast<int32_t>(data.size()));
    block.Rewind();
    // The result is ignored: a refused block still leaves its size in the widget, and that is what
    // is checked.
    widget.LoadDataBlock(block);
    EXPECT_EQ(widget.GetPixelSize(), c.pixels) << c.size;
  }
  plat::HeadlessDialogs::Reset();
}

}  // namespace
