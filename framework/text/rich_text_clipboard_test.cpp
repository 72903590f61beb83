/*
 * Drives copy and paste of a rich text model through the headless clipboard. Copies are checked by
 * reading the raw bytes of each format back, pastes by placing hand-made items there and comparing
 * the model's text afterwards. The clipboard is state shared by the tests, so the fixture resets
 * it around each one. Failures are covered too: a refusing clipboard, a format that cannot be
 * pasted and malformed RTF.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/text/rich_text.h"
#include "framework/text/rtf_test_support.h"
#include "platform/clipboard.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the expected Unicode clipboard bytes, low byte first with a zero unit at the end, so
// "two" gives 8 bytes.
Bytes Units(const std::u16string& text) {
  Bytes bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

class RichTextClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::headless::ResetClipboard(); }
  void TearDown() override { plat::headless::ResetClipboard(); }
};

TEST_F(RichTextClipboardTest, CopyOffersTheRangeAsRtfAndAsText) {
  CRichText model;
  ASSERT_EQ(model.InsertPlainText(u"one two three", 0), kResultSuccess);
  // Style kind 1 is bold, and units 4 to 6 are "two".
  ASSERT_EQ(model.SetStyleFlag(1, 1, 4, 6), kResultSuccess);
  ASSERT_EQ(model.CopyToClipboard(4, 6), kResultSuccess);

  Bytes plain;
  ASSERT_EQ(plat::GetClipboardData(plat::kClipboardUnicodeText, plain), plat::ClipboardRead::kOk);
  EXPECT_EQ(plain, Units(u"two"));
  Bytes rtf;
  ASSERT_EQ(plat::GetClipboardData(RichTextClipboardFormat(), rtf), plat::ClipboardRead::kOk);
  EXPECT_EQ(std::string(rtf.begin(), rtf.end()), rtf_test::WriteBytes(model, 4, 6));
  ASSERT_FALSE(rtf.empty());
  EXPECT_EQ(rtf.back(), 0);
  EXPECT_TRUE(CanPasteText());

  // Pasted into the middle of a plain text: bold there, plain after it again.
  CRichText target;
  ASSERT_EQ(target.InsertPlainText(u"ab", 0), kResultSuccess);
  // On a model without runs this lookup also creates the default run, so the paste lands inside an
  // existing plain run.
  ASSERT_EQ(target.FindCharPropIndex(0), 0);  // its one run
  ASSERT_EQ(target.PasteFromClipboard(1), kResultSuccess);
  EXPECT_EQ(rtf_test::TextOf(target), u"atwob");
  // In "atwob" index 2 lies in the pasted word, 4 is the old text after it and 0 the old text
  // before it.
  EXPECT_EQ(target.GetCharProp(target.FindCharPropIndex(2))->bold, 1);
  EXPECT_EQ(target.GetCharProp(target.FindCharPropIndex(4))->bold, 0);
  EXPECT_EQ(target.GetCharProp(target.FindCharPropIndex(0))->bold, 0);
}

TEST_F(RichTextClipboardTest, RangesAreClampedAndAnEmptyTextCopiesNothing) {
  CRichText empty;
  // Content placed beforehand shows that copying an empty text does not clear the clipboard.
  ASSERT_TRUE(plat::SetClipboard({{plat::kClipboardUnicodeText, Units(u"kept")}}));
  EXPECT_EQ(empty.CopyToClipboard(0, 10), kResultSuccess);
  Bytes plain;
  ASSERT_EQ(plat::GetClipboardData(plat::kClipboardUnicodeText, plain), plat::ClipboardRead::kOk);
  EXPECT_EQ(plain, Units(u"kept"));

  CRichText model;
  ASSERT_EQ(model.InsertPlainText(u"abc", 0), kResultSuccess);
  ASSERT_EQ(model.CopyToClipboard(-5, 99), kResultSuccess);
  ASSERT_EQ(plat::GetClipboardData(plat::kClipboardUnicodeText, plain), plat::ClipboardRead::kOk);
  EXPECT_EQ(plain, Units(u"abc"));
  ASSERT_EQ(model.CopyToClipboard(2, 1), kResultSuccess);  // first past last: the last unit alone
  ASSERT_EQ(plat::GetClipboardData(plat::kClipboardUnicodeText, plain), plat::ClipboardRead::kOk);
  EXPECT_EQ(plain, Units(u"b"));

  // While refusing, the clipboard takes no new data and reports no format as available.
  plat::headless::SetClipboardRefusing(true);
  EXPECT_EQ(model.CopyToClipboard(0, 2), kResultCreateFailed);
  EXPECT_FALSE(CanPasteText());
}

TEST_F(RichTextClipboardTest, PlainTextLineEndsBecomeSingleReturnsAndEndsAreTrimmed) {
  struct Case {
    plat::ClipboardItem item;
    std::u16string expected;
  };
  // Each item is pasted between "<" and ">", which makes leftover blanks at either end visible.
  // The second is all blanks and inserts nothing. In the third, byte 0x80 converts to the euro
  // sign and the zero ends the text before 'x'.
  const Case cases[] = {
      {{plat::kClipboardUnicodeText, Units(u" \tone\r\ntwo\n\rthree\r\n\n")}, u"<one\rtwo\rthree>"},
      {{plat::kClipboardUnicodeText, Units(u"\r\n \t")}, u"<>"},
      {{plat::kClipboardText, {' ', 'a', 0x80, '\r', '\n', 'b', 0, 'x'}}, u"<a\u20ac\rb>"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(plat::SetClipboard({c.item}));
    CRichText model;
    ASSERT_EQ(model.InsertPlainText(u"<>", 0), kResultSuccess);
    EXPECT_EQ(model.PasteFromClipboard(1), kResultSuccess);
    EXPECT_EQ(rtf_test::TextOf(model), c.expected);
  }
}

TEST_F(RichTextClipboardTest, NothingToPasteAndBrokenRtfLeaveTheModelAlone) {
  CRichText model;
  ASSERT_EQ(model.InsertPlainText(u"x", 0), kResultSuccess);
  ASSERT_TRUE(plat::SetClipboard({{plat::kClipboardDibV5, {1, 2}}}));
  EXPECT_FALSE(CanPasteText());
  EXPECT_EQ(model.PasteFromClipboard(0), kResultHandled);
  // The \' escape needs two hex digits, which "zz" is not. The valid 'a' before it must not reach
  // the model either.
  const std::string broken = "{\\rtf1 a\\'zz}";
  ASSERT_TRUE(plat::SetClipboard({{RichTextClipboardFormat(), Bytes(broken.begin(), broken.end())}}));
  EXPECT_TRUE(CanPasteText());
  EXPECT_NE(model.PasteFromClipboard(0), kResultSuccess);
  EXPECT_EQ(rtf_test::TextOf(model), u"x");
  plat::headless::SetClipboardRefusing(true);
  EXPECT_EQ(model.PasteFromClipboard(0), kResultHandled);  // nothing can be seen there
}

}  // namespace
