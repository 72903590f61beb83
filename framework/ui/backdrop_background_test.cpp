#include "framework/ui/backdrop_background.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/core/mem_file.h"
#include "framework/core/resource_test_support.h"
#include "framework/imaging/gradient.h"
#include "framework/imaging/image.h"
#include "platform/dialogs.h"

namespace {

using test_resources::U32;
using test_resources::Utf16;

CPixel At(const CImage& image, int32_t x, int32_t y) {
  return reinterpret_cast<const CPixel*>(image.GetPixels() + y * image.GetRowBytes())[x];
}

void Set(CImage& image, int32_t x, int32_t y, CPixel pixel) {
  reinterpret_cast<CPixel*>(image.GetPixels() + y * image.GetRowBytes())[x] = pixel;
}

class BackdropBackgroundTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::HeadlessDialogs::Reset(); }
  void TearDown() override { plat::HeadlessDialogs::Reset(); }

  CBackdropBackground background_;
  CImage target_{16, 12};
};

TEST_F(BackdropBackgroundTest, APlainColourIsOpaqueUnlessTheWindowIsLayered) {
  background_.colour = 0x80112233u;
  ASSERT_EQ(background_.Draw({0, 0, 16, 12}, 16, 12, &target_), kResultSuccess);
  EXPECT_EQ(At(target_, 0, 0), 0xFF112233u);
  EXPECT_EQ(At(target_, 15, 11), 0xFF112233u);
  background_.layered = 1;
  ASSERT_EQ(background_.Draw({2, 2, 4, 4}, 16, 12, &target_), kResultSuccess);
  EXPECT_EQ(At(target_, 3, 3), 0x80112233u);
  EXPECT_EQ(At(target_, 4, 4), 0xFF112233u);  // outside the rectangle
  // A rectangle past the target's edges is cut to them.
  EXPECT_EQ(background_.Draw({-5, -5, 40, 40}, 16, 12, &target_), kResultSuccess);
}

TEST_F(BackdropBackgroundTest, TheImageIsTiledFromTheBackdropsOrigin) {
  CImage* tile = new CImage(3, 2);
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 3; ++x) Set(*tile, x, y, MakePixel(0x40 + x, 10 * x, 10 * y, 0));
  }
  background_.SetImage(tile);
  ASSERT_EQ(background_.Draw({5, 3, 9, 6}, 16, 12, &target_), kResultSuccess);
  EXPECT_EQ(At(target_, 5, 3), At(*tile, 2, 1));  // alpha of the image kept
  EXPECT_EQ(At(target_, 6, 3), At(*tile, 0, 1));
  EXPECT_EQ(At(target_, 8, 5), At(*tile, 2, 1));
  EXPECT_EQ(At(target_, 6, 4), At(*tile, 0, 0));
}

TEST_F(BackdropBackgroundTest, TheRampIsWeakenedByItsOpacity) {
  background_.SetGradient(new CGradient(0xFF000000u, 0xFF000000u));  // black all along: vertical
  struct Case {
    uint32_t opacity;
    CPixel expected;
  };
  // Base 0xFF303050: opacity 127 gives alpha 127, weight 127 of 256.
  const Case cases[] = {{0, 0xFF303050u}, {127, 0xFF181828u}, {255, 0xFF000000u}};
  for (const Case& c : cases) {
    background_.gradient_opacity = c.opacity;
    ASSERT_EQ(background_.Draw({0, 0, 16, 12}, 16, 12, &target_), kResultSuccess);
    EXPECT_EQ(At(target_, 7, 5), c.expected) << c.opacity;
    EXPECT_EQ(At(target_, 0, 11), c.expected) << c.opacity;
  }
  // Over a tiled image the image's alpha stays.
  CImage* tile = new CImage(1, 1);
  Set(*tile, 0, 0, 0x40303050u);
  background_.SetImage(tile);
  background_.gradient_opacity = 127;
  ASSERT_EQ(background_.Draw({0, 0, 2, 2}, 16, 12, &target_), kResultSuccess);
  EXPECT_EQ(At(target_, 1, 1), 0x40181828u);
}

TEST_F(BackdropBackgroundTest, RampGeometries) {
  // Black to white, opaque and at full opacity: every pixel is a table entry.
  CGradient* ramp = new CGradient(0xFF000000u, 0xFFFFFFFFu);
  background_.SetGradient(ramp);
  background_.gradient_opacity = 255;
  CImage wide(64, 32);
  const uint32_t* table = ramp->GetTable();

  // Vertical: one colour a row, from the top to the bottom of the backdrop.
  ASSERT_EQ(background_.Draw({0, 0, 64, 32}, 64, 32, &wide), kResultSuccess);
  uint32_t row = 0;
  ramp->ColourAt(row, 16, 32);
  EXPECT_EQ(At(wide, 0, 16), row | 0xFF000000u);
  EXPECT_EQ(At(wide, 63, 16), row | 0xFF000000u);
  EXPECT_LT(At(wide, 0, 0) & 0xFF, At(wide, 0, 31) & 0xFF);

  // A quarter turn runs the ramp across: the middle column lands mid-table,
  // the edges at its ends, every row alike.
  background_.gradient_angle = 0.25f;
  ASSERT_EQ(background_.Draw({0, 0, 64, 32}, 64, 32, &wide), kResultSuccess);
  EXPECT_EQ(At(wide, 32, 0), At(wide, 32, 31));
  EXPECT_NEAR(static_cast<int>(At(wide, 32, 5) & 0xFF), static_cast<int>(table[2047] & 0xFF), 1);
  EXPECT_GE(At(wide, 0, 5) & 0xFF, 0xF8u);  // the ramp runs toward the left
  EXPECT_LE(At(wide, 63, 5) & 0xFF, 0x08u);
  for (int32_t x = 1; x < 64; ++x) EXPECT_LE(At(wide, x, 3) & 0xFF, At(wide, x - 1, 3) & 0xFF) << x;

  // Radial around the centre: the centre takes the first entry, the corners
  // the last, and a centre off the middle still reaches only the table's end.
  background_.radial = 1;
  ASSERT_EQ(background_.Draw({0, 0, 64, 32}, 64, 32, &wide), kResultSuccess);
  EXPECT_EQ(At(wide, 32, 16), table[0]);
  EXPECT_EQ(At(wide, 0, 0), table[4095]);
  // A centre rounded away from the middle leaves pixels beyond the reach the
  // ramp is scaled to: they take its last entry.
  CImage narrow(3, 1);
  ASSERT_EQ(background_.Draw({0, 0, 3, 1}, 3, 1, &narrow), kResultSuccess);
  EXPECT_EQ(At(narrow, 0, 0), table[4095]);
  EXPECT_EQ(At(narrow, 2, 0), table[0]);
}

TEST_F(BackdropBackgroundTest, PixelsOutOfReachAnswer5) {
  CImage empty;
  EXPECT_EQ(background_.Draw({0, 0, 4, 4}, 4, 4, &empty), kResultOutOfMemory);
  EXPECT_EQ(background_.Draw({0, 0, 4, 4}, 4, 4, nullptr), kResultOutOfMemory);
  CImage* tile = new CImage(20, 20);
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 20; ++x) Set(*tile, x, y, 0xFF336699u);
  }
  ASSERT_EQ(tile->Compress(), kResultSuccess);
  ASSERT_EQ(tile->IsCompressed(), 1);
  ASSERT_EQ(tile->GetPixels(), nullptr);
  ASSERT_EQ(tile->HasPixels(), 1);
  background_.SetImage(tile);
  EXPECT_EQ(background_.Draw({0, 0, 4, 4}, 4, 4, &target_), kResultOutOfMemory);
}

std::string F32(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  return U32(bits);
}

std::vector<std::u16string> Reports() {
  std::vector<std::u16string> out;
  for (const plat::MessageBoxRecord& box : plat::HeadlessDialogs::MessageBoxes()) {
    const size_t line = box.text.find(u'\n');
    out.push_back(line == std::u16string::npos ? std::u16string() : box.text.substr(line + 1));
  }
  return out;
}

// Feeds the backdrop's chunks through the block reader, handing others back.
class BackdropChunks : public CDataBlockChunkParser {
 public:
  ResultCode ParseChunk(uint32_t tag, vCStream& block, CWidgetDataHolder& holder) override {
    bool known = false;
    const ResultCode code =
        ParseBackdropChunk(tag, block, static_cast<CBWidgetDataHolder&>(holder), background, standard_frame, known);
    if (!known) return ReportUnknownChunk(tag);
    return code;
  }
  CBackdropBackground background;
  int32_t standard_frame = 0;
};

TEST_F(BackdropBackgroundTest, DescriptionChunks) {
  const std::string chunks = U32(0x636F6C72) + U32(0x80102030) +                     // colr
                             U32(0x63757273) + Utf16(u"arrow|3.9,-1.5") +            // curs
                             U32(0x63757273) + Utf16(u"hand|0,0") +                  // curs
                             U32(0x64637572) + Utf16(u"hand") +                      // dcur
                             U32(0x66736372) + U32(2) +                              // fscr: only 1 sets it
                             U32(0x77687362) + U32(2) +                              // whsb: any non-zero
                             U32(0x67726163) + U32(1) +                              // grac
                             U32(0x67726378) + F32(0.25f) + U32(0x67726379) + F32(0.75f) +
                             U32(0x6772616E) + F32(0.125f) + U32(0x67726F70) + U32(90) +
                             U32(0x696D6167) + Utf16(u"tile") + U32(0x67726164) + Utf16(u"ramp");
  vCMemFile stream;
  const std::string bytes = U32(static_cast<uint32_t>(chunks.size())) + chunks;
  stream.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream.Rewind();
  BackdropChunks parser;
  CBWidgetDataHolder holder;
  ASSERT_EQ(ReadDataBlock(stream, kBackdropBlockTexts, parser, holder), kResultSuccess);
  EXPECT_EQ(parser.background.colour, 0x80102030u);
  ASSERT_EQ(holder.cursor_names.count, 2);
  EXPECT_TRUE(holder.cursor_names.ElementAt(0) == u"arrow");
  EXPECT_EQ(holder.cursor_hotspots.ElementAt(0), (Point{3, -1}));
  EXPECT_TRUE(holder.default_cursor == u"hand");
  EXPECT_EQ(holder.full_size, 0);
  EXPECT_EQ(parser.standard_frame, 1);
  EXPECT_EQ(parser.background.radial, 1);
  EXPECT_FLOAT_EQ(parser.background.centre_x, 0.25f);
  EXPECT_FLOAT_EQ(parser.background.centre_y, 0.75f);
  EXPECT_FLOAT_EQ(parser.background.gradient_angle, 0.125f);
  EXPECT_EQ(parser.background.gradient_opacity, 90u);
  EXPECT_TRUE(holder.image_name == u"tile");
  EXPECT_TRUE(holder.gradient_name == u"ramp");
  EXPECT_TRUE(Reports().empty());

  // A cursor without its hotspot fails the block; its name was taken.
  const std::string bad = U32(0x63757273) + Utf16(u"arrow|3");
  const std::string bad_block = U32(static_cast<uint32_t>(bad.size())) + bad;
  stream.Reset();
  stream.WriteRaw(bad_block.data(), static_cast<int32_t>(bad_block.size()));
  stream.Rewind();
  CBWidgetDataHolder second;
  EXPECT_EQ(ReadDataBlock(stream, kBackdropBlockTexts, parser, second), 2);
  EXPECT_EQ(second.cursor_names.count, 1);
  EXPECT_EQ(Reports(), (std::vector<std::u16string>{u"Backdrop curs.", u"Error parsing backdrop data chunk type."}));
}

}  // namespace
