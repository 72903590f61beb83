/*
 * Tests the image widget together with its embedded caption: where the caption is placed, which
 * calls render it, and what a data block does to it. The fixture's 100 x 40 widget leaves room
 * around the text, so centring can be measured. Blocks are wrapped in a one-entry resource file
 * and located by name before loading.
 */
#include "framework/text_widgets/captioned_image_widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/text_list.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/font_test_support.h"

namespace {

using test_resources::Name16;
using test_resources::U32;

std::string Chunk(const char (&tag)[5], const std::string& payload) { return U32(MakeTypeTag(tag)) + payload; }

// Takes the whole buffer including any row padding, so it suits comparing two masks of equal size,
// not looking up a pixel by width.
std::vector<uint8_t> MaskBytes(CImage8* mask) {
  return std::vector<uint8_t>(mask->GetPixels(), mask->GetPixels() + mask->GetRowBytes() * mask->GetHeight());
}

class CaptionedImage : public font_test::FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    widget_.SetFontName(u"Liberation Sans", 0, 0);
    widget_.SetPixelSize(16, 0, 0);
    widget_.SetSize(100, 40, 0);
  }

  // Loads the block into the widget from a one-entry file.
  ResultCode Load(CTxImWidget& widget, const std::string& chunks) {
    test_resources::ResourceFileBuilder file;
    file.Entry(WidgetTypeTag::kTxImWidget, 1, u"Field", U32(static_cast<uint32_t>(chunks.size())) + chunks);
    file.WriteTo(stream_);
    // Besides finding the entry, this leaves the stream where LoadTxImDataBlock starts to read, so
    // it has to come first.
    const ResultCode located = LocateResourceByName(widget, WidgetTypeTag::kTxImWidget, u"Field", {&stream_, nullptr});
    if (located != kResultSuccess) return located;
    return widget.LoadTxImDataBlock(stream_);
  }

  vCMemFile stream_;
  CTxImWidget widget_;
};

TEST_F(CaptionedImage, TheCaptionIsTheOnlyChildCentredBothWays) {
  ASSERT_EQ(widget_.GetChildCount(), 1);
  EXPECT_EQ(widget_.GetChild(0), &widget_.GetCaption());
  ASSERT_EQ(widget_.SetText(u"Hi", 1, 0), kResultSuccess);
  const Rect frame = widget_.GetCaption().GetFrame();
  EXPECT_EQ(frame.Width(), 17);
  EXPECT_EQ(frame.Height(), 22);
  // Half the spare width is 41.5, which integer division makes 41; the tolerance of 1 accepts
  // either way of rounding. Vertically it is exactly 9.
  EXPECT_NEAR(frame.left, (100 - 17) / 2, 1);
  EXPECT_NEAR(frame.top, (40 - 22) / 2, 1);
  vCString text;
  widget_.GetText(text);
  EXPECT_EQ(text, u"Hi");
  EXPECT_EQ(widget_.GetTypeTag(), MakeTypeTag("tiwg"));
}

TEST_F(CaptionedImage, StyleSettersAlwaysRenderTheCaption) {
  ASSERT_EQ(widget_.SetText(u"Hi", 1, 0), kResultSuccess);
  const std::vector<uint8_t> plain = MaskBytes(widget_.GetCaption().GetImage());
  // Both flags are 0, yet the mask must differ from the copy taken before.
  ASSERT_EQ(widget_.SetUnderline(1, 0, 0), kResultSuccess);
  EXPECT_EQ(widget_.GetCaption().GetUnderline(), 1);
  EXPECT_NE(MaskBytes(widget_.GetCaption().GetImage()), plain);
  uint32_t colour = 0;
  ASSERT_EQ(widget_.SetTextColour(0xFF00FF00u, 0), kResultSuccess);
  widget_.GetTextColour(&colour);
  EXPECT_EQ(colour, 0xFF00FF00u);
}

TEST_F(CaptionedImage, TheBlockPlacesAndFillsTheCaption) {
  struct Case {
    std::string justify;
    // Without a "fjst" chunk the constructor's centring stands; "Centre" is no match because of
    // its capital, so it turns centring off.
    int32_t x_centred;
  } cases[] = {{"", 1}, {Chunk("fjst", Name16(u"centre")), 1}, {Chunk("fjst", Name16(u"Centre")), 0}};
  for (const Case& c : cases) {
    CTxImWidget widget;
    ASSERT_EQ(Load(widget, Chunk("font", Name16(u"Liberation Sans")) + Chunk("text", Name16(u"Hello")) + c.justify),
              kResultSuccess);
    EXPECT_EQ(widget.GetCaption().GetLayoutSpec().x_centred, c.x_centred);
    EXPECT_EQ(widget.GetCaption().GetLayoutSpec().y_centred, 1);
    vCString text;
    widget.GetText(text);
    EXPECT_EQ(text, u"Hello");
  }
  // A text list that cannot be loaded is reported; loading still succeeds.
  CTxImWidget widget;
  EXPECT_EQ(Load(widget, Chunk("txls", Name16(u"Missing"))), kResultSuccess);
  // The exact count also shows that the three loads above reported nothing.
  ASSERT_EQ(plat::HeadlessDialogs::MessageBoxes().size(), 1u);
}

TEST_F(CaptionedImage, NextTextListEntryGivesAnEmptyCaptionASizeFirst) {
  CTextList* list = new CTextList;
  list->AddEntry(u"Hi", 0);
  list->AddEntry(u"Hello", 0);
  ASSERT_EQ(widget_.SetTextList(list), kResultSuccess);
  // Stepping starts from entry 0, so the first call lands on "Hello", 39 wide, and not on "Hi",
  // which would be 17.
  ASSERT_EQ(widget_.NextTextListEntry(1, 0), kResultSuccess);
  EXPECT_EQ(widget_.GetCaption().GetWidth(), 39);
}

}  // namespace
