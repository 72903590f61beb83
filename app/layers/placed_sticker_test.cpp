/*
 * Tests how PlacedSticker reads and writes its records, keeps values in range and answers hit
 * tests. Records are built as raw bytes, loaded into a memory stream and read with a fake sheet
 * finder installed; the checks then look at the placement that comes out. The finder and the
 * painting load scale are global settings, so the fixture installs its finder on construction,
 * withdraws it on destruction and resets the scale after each test. The fixture's sheet list
 * gathers the sheets found by the reads of one test.
 */
#include "app/layers/placed_sticker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/layers/layer_services.h"
#include "app/layers/sticker_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/run_length.h"

namespace placed_sticker_test {

using namespace sticker_test;
using namespace placed_sticker_tag;

// The manager's part: sheets found by GUID in the order given; the reading
// list takes the sheet found.
class FakeFinder : public CStickerSheetFinder {
 public:
  FakeFinder() { SetStickerSheetFinder(this); }
  // Withdraws the finder before letting go of the sheets, so that no lookup can reach a sheet
  // already given up. The vector owns one reference to each sheet in it.
  ~FakeFinder() {
    SetStickerSheetFinder(nullptr);
    for (CStickerSheet* sheet : sheets) sheet->Release();
  }
  CStickerSheet* FindSheetForPainting(const uint8_t* guid, DocumentSheetList* reading) override {
    for (CStickerSheet* sheet : sheets) {
      if (!sheet->SameGuid(guid)) continue;
      if (reading != nullptr) (void)reading->Add(sheet);
      return sheet;
    }
    return nullptr;
  }
  std::vector<CStickerSheet*> sheets;
};

// Only the first byte varies, so one small number names a sheet: 10 and 20 are known to the
// finder, 99 is not.
std::vector<uint8_t> GuidOf(uint8_t first) {
  std::vector<uint8_t> guid(16, 0);
  guid[0] = first;
  guid[1] = 1;
  guid[2] = 2;
  guid[3] = 3;
  return guid;
}

class PlacedStickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Ten stickers in a 5 x 2 grid, and one without stickers or grid.
    finder_.sheets.push_back(MakeSheet(std::vector<Point>(10, Point{4, 4}), 10));
    // Five columns and two rows: row 1, column 3 is sticker 1 * 5 + 3 = 8, the index the grid cell
    // case expects.
    finder_.sheets.back()->SetGrid(5, 2);
    auto* bare = new CStickerSheet();
    bare->SetGuid(GuidOf(20).data());
    finder_.sheets.push_back(bare);
  }
  void TearDown() override { SetPaintingLoadScale(1.0f); }

  // A negative size stands for the full length of the records. A test can pass its own size to
  // claim more bytes than the stream holds.
  ResultCode Read(PlacedSticker& sticker, const std::vector<uint8_t>& records, int64_t size = -1) {
    vCMemFile file;
    LoadStream(file, records);
    return sticker.Read(&file, size < 0 ? static_cast<int64_t>(records.size()) : size, &list_);
  }

  StickerStrings strings_;
  FakeFinder finder_;
  DocumentSheetList list_;
};

TEST_F(PlacedStickerTest, RecordsReadIntoTheirRanges) {
  // The check is a plain function pointer, so the lambdas in the table cannot capture anything and
  // judge by the sticker alone.
  struct Case {
    const char* what;
    std::vector<uint8_t> records;
    void (*check)(const PlacedSticker&);
  };
  const auto with = [](std::initializer_list<std::pair<uint32_t, std::vector<uint8_t>>> chunks) {
    std::vector<uint8_t> out;
    for (const auto& chunk : chunks) PutChunk(out, chunk.first, chunk.second);
    return out;
  };
  const std::vector<uint8_t> ten = GuidOf(10);
  const std::vector<uint8_t> bare = GuidOf(20);
  const Case cases[] = {
      {"an empty record", {}, [](const PlacedSticker& s) {
         EXPECT_FALSE(s.placement.sheet);
         EXPECT_EQ(s.placement.stickerIndex, 0);
       }},
      {"angles come into one turn", with({{kAngle, FloatBytes({-0.25f})}}),
       [](const PlacedSticker& s) { EXPECT_FLOAT_EQ(s.placement.angle, 0.75f); }},
      {"two and a half turns", with({{kAngle, FloatBytes({2.5f})}}),
       [](const PlacedSticker& s) { EXPECT_FLOAT_EQ(s.placement.angle, 0.5f); }},
      {"shadow offsets", with({{kShadowOffset, WordBytes({static_cast<uint32_t>(-100), 7})}}),
       [](const PlacedSticker& s) {
         // An offset out of range moves to the nearest bound, -100 to -20, while 7 is in range and
         // passes unchanged.
         EXPECT_EQ(s.placement.shadowOffsetX, -20);
         EXPECT_EQ(s.placement.shadowOffsetY, 7);
       }},
      {"a negative opacity is none, more than one is one",
       with({{kOpacity, FloatBytes({-0.5f})}, {kHueShift, FloatBytes({1.5f})}}),
       [](const PlacedSticker& s) {
         EXPECT_EQ(s.placement.opacity, 0.0f);
         EXPECT_EQ(s.placement.hueShift, 1.0f);
       }},
      {"scales, radius and a size factor that is no number",
       with({{kScale, FloatBytes({5000.0f})}, {kShadowRadius, FloatBytes({0.1f})}, {kSizeFactor, FloatBytes({NAN})}}),
       [](const PlacedSticker& s) {
         EXPECT_EQ(s.placement.scale, 1000.0f);
         EXPECT_EQ(s.placement.shadowRadius, 0.5f);
         // NAN fails every ordered comparison, so a simple range test could let it through; it has
         // to land on the lower bound.
         EXPECT_EQ(s.placement.sizeFactor, 0.001f);
       }},
      {"an index past a sheet of ten", with({{kSheetGuid, ten}, {kStickerIndex, WordBytes({25})}}),
       [](const PlacedSticker& s) {
         EXPECT_TRUE(s.placement.sheet);
         // The upper limit depends on the sheet: ten stickers make 9 the last index, no sheet at
         // all gives 50000, and a sheet without stickers leaves 25 as it is.
         EXPECT_EQ(s.placement.stickerIndex, 9);
       }},
      {"a negative index", with({{kSheetGuid, ten}, {kStickerIndex, WordBytes({static_cast<uint32_t>(-3)})}}),
       [](const PlacedSticker& s) { EXPECT_EQ(s.placement.stickerIndex, 0); }},
      {"an index without a sheet", with({{kStickerIndex, WordBytes({60000})}}),
       [](const PlacedSticker& s) { EXPECT_EQ(s.placement.stickerIndex, 50000); }},
      {"an index of a sheet without stickers", with({{kSheetGuid, bare}, {kStickerIndex, WordBytes({25})}}),
       [](const PlacedSticker& s) { EXPECT_EQ(s.placement.stickerIndex, 25); }},
      {"a grid cell", with({{kSheetGuid, ten}, {kLegacyRow, WordBytes({1})}, {kLegacyColumn, WordBytes({3})}}),
       [](const PlacedSticker& s) { EXPECT_EQ(s.placement.stickerIndex, 8); }},
      {"a grid cell of a sheet without grid",
       with({{kSheetGuid, bare}, {kLegacyRow, WordBytes({1})}, {kLegacyColumn, WordBytes({3})}}),
       [](const PlacedSticker& s) { EXPECT_EQ(s.placement.stickerIndex, 0); }},
      {"grid cells past the bounds",
       with({{kLegacyRow, WordBytes({20000})}, {kLegacyColumn, WordBytes({static_cast<uint32_t>(-4)})}}),
       [](const PlacedSticker& s) {
         // The old row and column are held to their own range and stay readable in the sticker,
         // even though no sheet was named.
         EXPECT_EQ(s.legacyRow, 10000);
         EXPECT_EQ(s.legacyColumn, 0);
       }},
      {"a sheet nobody has keeps its GUID", with({{kSheetGuid, GuidOf(99)}}), [](const PlacedSticker& s) {
         EXPECT_FALSE(s.placement.sheet);
         EXPECT_EQ(PlacedStickerGuid(s)[0], 99);
       }},
  };
  for (const Case& c : cases) {
    // A fresh sticker for each case, so that a field without a record shows its default and not a
    // value from the case before.
    PlacedSticker sticker;
    EXPECT_EQ(Read(sticker, c.records), kResultSuccess) << c.what;
    SCOPED_TRACE(c.what);
    c.check(sticker);
  }
  // The base size is kept to 2000 and then scaled as the painting is loaded.
  SetPaintingLoadScale(0.5f);
  PlacedSticker scaled;
  EXPECT_EQ(Read(scaled, with({{kBaseSize, FloatBytes({5000.0f})}})), kResultSuccess);
  // 5000 is cut to 2000 and halved to 1000. Scaling first would give 2500, cut to 2000, so this
  // value also proves the order.
  EXPECT_EQ(scaled.placement.baseSize, 1000.0f);
  // The reading painting uses the sheets its stickers were found in.
  EXPECT_EQ(list_.GetCount(), 2);
}

TEST_F(PlacedStickerTest, WrittenRecordsReadBackAndDamageEndsTheRead) {
  PlacedSticker sticker;
  StickerPlacement& p = sticker.placement;
  p.sheet.Reset(finder_.sheets[0]);
  p.positionX = 12.5f;
  p.positionY = -3.0f;
  p.stickerIndex = 4;
  p.scale = 2.0f;
  p.angle = 0.125f;
  p.baseSize = 80.0f;
  (void)p.SetSizeFactor(1.5f);
  p.hueShift = 0.25f;
  p.lightnessShift = -0.5f;
  p.saturationShift = 0.75f;
  p.opacity = 0.5f;
  p.flipHorizontal = 1;
  p.shadowColour = 0x40102030u;
  p.shadowRadius = 6.0f;
  p.shadowOffsetX = -3;
  p.shadowOffsetY = 5;
  vCMemFile file;
  ASSERT_EQ(sticker.Write(&file), kResultSuccess);
  std::vector<uint8_t> bytes = StreamBytes(file);

  PlacedSticker back;
  ASSERT_EQ(Read(back, bytes), kResultSuccess);
  const StickerPlacement& q = back.placement;
  EXPECT_EQ(q.sheet.Get(), finder_.sheets[0]);
  EXPECT_EQ(q.positionX, 12.5f);
  EXPECT_EQ(q.positionY, -3.0f);
  EXPECT_EQ(q.stickerIndex, 4);
  EXPECT_EQ(q.scale, 2.0f);
  EXPECT_EQ(q.angle, 0.125f);
  EXPECT_EQ(q.baseSize, 80.0f);
  EXPECT_EQ(q.sizeFactor, 1.5f);
  EXPECT_EQ(q.hueShift, 0.25f);
  EXPECT_EQ(q.lightnessShift, -0.5f);
  EXPECT_EQ(q.saturationShift, 0.75f);
  EXPECT_EQ(q.opacity, 0.5f);
  EXPECT_EQ(q.flipHorizontal, 1);
  // Only flipHorizontal was set, so a mix-up of the two flips would show here.
  EXPECT_EQ(q.flipVertical, 0);
  EXPECT_EQ(q.shadowColour, 0x40102030u);
  EXPECT_EQ(q.shadowRadius, 6.0f);
  EXPECT_EQ(q.shadowOffsetX, -3);
  EXPECT_EQ(q.shadowOffsetY, 5);
  // The sheet is held by the placement and by the reading painting's list.
  EXPECT_EQ(finder_.sheets[0]->GetUseCount(), 4);

  // Without a sticker manager no sheet is found; the rest reads.
  SetStickerSheetFinder(nullptr);
  PlacedSticker orphan;
  EXPECT_EQ(Read(orphan, bytes), kResultSuccess);
  EXPECT_FALSE(orphan.placement.sheet);
  EXPECT_EQ(orphan.placement.stickerIndex, 4);
  // ... and is written with the GUID it was read with.
  vCMemFile again;
  ASSERT_EQ(orphan.Write(&again), kResultSuccess);
  // Equal bytes mean that loading and saving a painting without its sheet loses nothing of the
  // record.
  EXPECT_EQ(StreamBytes(again), bytes);
  SetStickerSheetFinder(&finder_);

  // A record running past the stream ends the read, what came before kept.
  std::vector<uint8_t> damaged = bytes;
  // Each record is 12 header bytes and a payload: 28 + 16 + 20 + 16 = 80. The byte changed is at
  // 84, inside the angle record's header, so the four records before it stay whole.
  const size_t angleAt = 12 + 16 + 12 + 4 + 12 + 8 + 12 + 4;  // the fifth record, the angle
  damaged[angleAt + 4] = 0xFF;
  PlacedSticker cut;
  EXPECT_EQ(Read(cut, damaged), kResultFileReadWriteError);
  EXPECT_EQ(cut.placement.scale, 2.0f);
  EXPECT_EQ(cut.placement.angle, 0.0f);
  // The bytes are intact here; the claimed size alone, one more than the stream holds, must make
  // the read fail.
  PlacedSticker tooLong;
  EXPECT_EQ(Read(tooLong, bytes, static_cast<int64_t>(bytes.size()) + 1), kResultFileReadWriteError);
}

TEST_F(PlacedStickerTest, AHitNeedsAnAlphaOf0x11) {
  PlacedSticker sticker;
  // The left half is white just below the threshold and the right half black just on it, so a hit
  // can only come from alpha, not from colour.
  sticker.image = MakeImage(40, 30, [](int32_t x, int32_t) { return x < 20 ? 0x10FFFFFFu : 0x11000000u; });
  // The bounds match the image size, with the right and bottom edges outside: (139, 79) is the
  // image's last pixel (39, 29) and hits, while x = 140 or y = 80 misses.
  sticker.bounds = {100, 50, 140, 80};
  const struct {
    Point point;
    int32_t hit;
  } cases[] = {{{105, 60}, 0}, {{125, 60}, 1}, {{139, 79}, 1}, {{140, 60}, 0}, {{125, 80}, 0}, {{99, 60}, 0}};
  // The second pass repeats the same points on the compressed image, which must answer exactly
  // like the plain one.
  for (int32_t compressed = 0; compressed < 2; ++compressed) {
    if (compressed != 0) {
      ASSERT_EQ(sticker.image->Compress(), kResultSuccess);
    }
    ASSERT_EQ(sticker.image->IsCompressed(), compressed);
    for (const auto& c : cases) EXPECT_EQ(sticker.HitTest(c.point), c.hit) << c.point.x << "," << c.point.y;
  }
  PlacedSticker empty;
  EXPECT_EQ(empty.HitTest({0, 0}), 0);
}

}  // namespace placed_sticker_test
