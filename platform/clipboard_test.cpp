/*
 * Exercises the clipboard interface on the headless backend, whose state the fixture resets before
 * and after every test so that no test sees another's formats or refusal. The tests check how
 * format names map to numbers, that one set call swaps the whole content, and that a refusing
 * clipboard keeps what it held.
 */
#include "platform/clipboard.h"

#include <gtest/gtest.h>

namespace {

class HeadlessClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::headless::ResetClipboard(); }
  void TearDown() override { plat::headless::ResetClipboard(); }
};

TEST_F(HeadlessClipboardTest, RegisteredNamesKeepTheirNumbers) {
  const plat::ClipboardFormat rich = plat::RegisterClipboardFormat(u"Rich Text Format");
  EXPECT_GE(rich, plat::kFirstRegisteredClipboardFormat);
  EXPECT_EQ(plat::RegisterClipboardFormat(u"Rich Text Format"), rich);
  EXPECT_NE(plat::RegisterClipboardFormat(u"rich text format"), rich);  // names compare exactly
  EXPECT_EQ(plat::ClipboardFormatName(rich), u"Rich Text Format");
  // An empty or null name registers nothing, and 0 is the failure answer.
  EXPECT_EQ(plat::RegisterClipboardFormat(u""), 0u);
  EXPECT_EQ(plat::RegisterClipboardFormat(nullptr), 0u);
  EXPECT_TRUE(plat::ClipboardFormatName(plat::kClipboardUnicodeText).empty());
  EXPECT_TRUE(plat::ClipboardFormatName(0xFFFF).empty());
}

TEST_F(HeadlessClipboardTest, SettingReplacesEverythingAtOnce) {
  ASSERT_TRUE(plat::SetClipboard({{plat::kClipboardText, {'a', 0}}, {plat::kClipboardDibV5, {1, 2, 3}}}));
  ASSERT_TRUE(plat::SetClipboard({{plat::kClipboardUnicodeText, {'b', 0, 0, 0}}}));
  EXPECT_FALSE(plat::IsClipboardFormatAvailable(plat::kClipboardText));
  EXPECT_FALSE(plat::IsClipboardFormatAvailable(plat::kClipboardDibV5));
  // The 9 is a marker: a read of an absent format must leave the caller's buffer as it was.
  std::vector<uint8_t> out = {9};
  EXPECT_EQ(plat::GetClipboardData(plat::kClipboardDibV5, out), plat::ClipboardRead::kAbsent);
  EXPECT_EQ(out, std::vector<uint8_t>{9});
  ASSERT_EQ(plat::GetClipboardData(plat::kClipboardUnicodeText, out), plat::ClipboardRead::kOk);
  // The letter b as one little-endian UTF-16 unit, then the two-byte terminator.
  EXPECT_EQ(out, (std::vector<uint8_t>{'b', 0, 0, 0}));
  ASSERT_TRUE(plat::ClearClipboard());
  EXPECT_FALSE(plat::IsClipboardFormatAvailable(plat::kClipboardUnicodeText));
}

TEST_F(HeadlessClipboardTest, ARefusingClipboardFailsEveryCall) {
  ASSERT_TRUE(plat::SetClipboard({{plat::kClipboardText, {'a', 0}}}));
  plat::headless::SetClipboardRefusing(true);
  std::vector<uint8_t> out;
  EXPECT_FALSE(plat::SetClipboard({}));
  EXPECT_FALSE(plat::ClearClipboard());
  EXPECT_FALSE(plat::IsClipboardFormatAvailable(plat::kClipboardText));
  // A refused read reports kFailed, not kAbsent, so callers can tell the two apart.
  EXPECT_EQ(plat::GetClipboardData(plat::kClipboardText, out), plat::ClipboardRead::kFailed);
  plat::headless::SetClipboardRefusing(false);
  // The text is still there, so the failed set and clear changed nothing.
  EXPECT_TRUE(plat::IsClipboardFormatAvailable(plat::kClipboardText));
}

}  // namespace
