/*
 * Checks the way from pictures to stickers and back. A CStickerPlaneSet takes pictures into
 * numbered planes, SliceIntoSheet cuts them along the current grid into the stickers of a
 * CStickerSheet, and LoadSheet lays a sheet's stickers out as planes again. Pixels made by Where
 * carry their own coordinates, so reading one pixel shows whether a cut or a layout put it in the
 * right place. Loads that are refused must leave the planes as they were, and a refused write must
 * leave the old file. Sheets are reference counted, so a test releases what it made, directly or
 * through SheetHolder.
 */
#include "app/layers/sticker_sheet_planes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/layers/sticker_sheet.h"
#include "app/layers/sticker_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_copy.h"
#include "framework/imaging/image_format_dispatch.h"
#include "platform/testing/temp_folder.h"

namespace {

using sticker_test::MakeImage;
using sticker_test::MakeMap;
using sticker_test::PixelAt;
using sticker_test::ValueAt;

// Each pixel tells where it came from.
CPixel Where(int32_t x, int32_t y) { return 0xFF000000u | static_cast<CPixel>(x) << 8 | static_cast<CPixel>(y); }

// Owns one reference to a new sheet and gives it back at the end of the scope, which also covers a
// test that an ASSERT ends early.
struct SheetHolder {
  CStickerSheet* sheet = new CStickerSheet();
  ~SheetHolder() { sheet->Release(); }
};

// Fills the plane with a copy of the picture, which it frees.
void Fill(CStickerPlaneSet& planes, int32_t plane, CImageBase* picture) {
  // The ASSERT macros return from this function alone, so after a failure here the calling test
  // carries on with its next statement.
  CImageBase* image = planes.NewPlane(plane);
  ASSERT_NE(image, nullptr);
  // The new plane gets the picture's size before the copy, so that the two images overlap
  // completely.
  ASSERT_EQ(image->Resize(picture->GetWidth(), picture->GetHeight()), kResultSuccess);
  ASSERT_EQ(CopyImageOverlap(image, picture), kResultSuccess);
  picture->destroy(1);
}

TEST(StickerPlaneSetTest, CutsEachCellOfTheGridIntoItsSticker) {
  sticker_test::StickerStrings strings;
  CStickerPlaneSet planes(50);
  // Both coordinates stay below 256, so Where packs x and y into separate bytes without one
  // spilling into the other.
  Fill(planes, 0, MakeImage(100, 60, Where));
  planes.SetGrid(3, 2);

  SheetHolder made;
  ASSERT_EQ(planes.SliceIntoSheet(made.sheet), kResultSuccess);
  EXPECT_EQ(made.sheet->GetGrid(), (Point{3, 2}));
  // 100 pixels over 3 columns put the cell edges at 0, 33, 66 and 100, so the last column is 34
  // wide. The sheet's area is the grid times the largest sticker: 3 x 34 = 102 by 2 x 30 = 60, two
  // pixels wider than the picture.
  EXPECT_EQ(made.sheet->GetMaxStickerSize(), (Point{34, 30}));
  EXPECT_EQ(made.sheet->GetSize(), (Point{102, 60}));
  EXPECT_NE(made.sheet->GetPreview(), nullptr);
  struct Cell {
    int32_t index;
    Point size;
    Point corner;
    Vec2 position;
  };
  // Positions are cell centres as fractions of the grid, not of the pixels: column 0 of 3 is 0.5 /
  // 3 = 1/6 and row 1 of 2 is 1.5 / 2 = 0.75. The uneven pixel widths do not shift them.
  const Cell cells[] = {
      {0, {33, 30}, {0, 0}, {1.0f / 6, 0.25f}},   {1, {33, 30}, {33, 0}, {0.5f, 0.25f}},
      {2, {34, 30}, {66, 0}, {5.0f / 6, 0.25f}},  {3, {33, 30}, {0, 30}, {1.0f / 6, 0.75f}},
      {5, {34, 30}, {66, 30}, {5.0f / 6, 0.75f}},
  };
  ASSERT_EQ(made.sheet->GetStickerCount(), 6);
  for (const Cell& cell : cells) {
    SCOPED_TRACE(cell.index);
    CSticker* sticker = made.sheet->GetStickerAt(cell.index);
    ASSERT_NE(sticker, nullptr);
    EXPECT_EQ(sticker->GetSize(), cell.size);
    EXPECT_FLOAT_EQ(sticker->GetGridPosition().x, cell.position.x);
    EXPECT_FLOAT_EQ(sticker->GetGridPosition().y, cell.position.y);
    EXPECT_EQ(PixelAt(sticker->GetPlane(0), 0, 0), Where(cell.corner.x, cell.corner.y));
    // The far corner proves the extent as well as the start. For cell 2 it is x = 66 + 34 - 1 =
    // 99, the picture's last column, so no pixel is lost to the division.
    EXPECT_EQ(PixelAt(sticker->GetPlane(0), cell.size.x - 1, cell.size.y - 1),
              Where(cell.corner.x + cell.size.x - 1, cell.corner.y + cell.size.y - 1));
  }
}

TEST(StickerPlaneSetTest, TheGridNeedsTwoPixelsACellOfPlaneZeroOrFour) {
  sticker_test::StickerStrings strings;
  struct Case {
    int32_t columns;
    int32_t plane0_width;  // 0: no plane 0
    int32_t plane4_width;  // 0: no plane 4
    ResultCode expected;
  };
  // Fifty columns need 100 pixels, so 99 is one too few. Thirty need 60: a plane 0 of 50 fails
  // alone but passes beside a plane 4 of 60, so one wide enough plane will do. The height of 4 is
  // ample for the single row.
  const Case cases[] = {
      {50, 100, 0, kResultSuccess}, {50, 99, 0, kResultHandled},   {30, 50, 0, kResultHandled},
      {30, 50, 60, kResultSuccess}, {30, 0, 59, kResultHandled},   {1, 0, 2, kResultSuccess},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " columns, " << c.plane0_width << " / " << c.plane4_width);
    CStickerPlaneSet planes(50);
    if (c.plane0_width > 0) Fill(planes, 0, MakeImage(c.plane0_width, 4, Where));
    if (c.plane4_width > 0) Fill(planes, 4, MakeImage(c.plane4_width, 4, Where));
    planes.SetGrid(c.columns, 1);
    SheetHolder made;
    EXPECT_EQ(planes.SliceIntoSheet(made.sheet), c.expected);
    // A refused cut must also leave the sheet without stickers, not with the cells that would
    // still have fitted.
    EXPECT_EQ(made.sheet->GetStickerCount() > 0, c.expected == kResultSuccess);
  }
}

TEST(StickerPlaneSetTest, AMapOfAnotherSizeIsCutInItsOwnProportions) {
  sticker_test::StickerStrings strings;
  CStickerPlaneSet planes(50);
  Fill(planes, 0, MakeImage(40, 20, Where));
  // Twice plane 0's size: its left half 10, its right half 200.
  Fill(planes, 1, MakeMap(80, 40, [](int32_t x, int32_t) { return x < 40 ? 10 : 200; }));
  // The cut is at half of each plane's own width: x = 20 in plane 0 and x = 40 in the map. Using
  // plane 0's pixels on the map would give sticker 1 the columns 20 to 39, which hold 10 instead
  // of 200.
  planes.SetGrid(2, 1);
  SheetHolder made;
  ASSERT_EQ(planes.SliceIntoSheet(made.sheet), kResultSuccess);
  ASSERT_EQ(made.sheet->GetStickerCount(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    CSticker* sticker = made.sheet->GetStickerAt(i);
    ASSERT_NE(sticker, nullptr);
    ASSERT_NE(sticker->GetPlane(1), nullptr);
    EXPECT_EQ(sticker->GetSize(), (Point{20, 20}));
    EXPECT_EQ(ValueAt(sticker->GetPlane(1), 5, 5), i == 0 ? 10 : 200);
    // Pixel (19, 19) is the last one of a 20 x 20 sticker, so the 40 x 40 piece of the map has
    // been brought down to the sticker's size without bleeding across the cut.
    EXPECT_EQ(ValueAt(sticker->GetPlane(1), 19, 19), i == 0 ? 10 : 200);
  }
}

TEST(StickerPlaneSetTest, ASheetLaidOutGivesItsStickersBackAtTheirPlaces) {
  sticker_test::StickerStrings strings;
  CStickerPlaneSet cutter(50);
  Fill(cutter, 0, MakeImage(100, 60, Where));
  // The largest sum is 99 + 59 = 158, so the mask changes nothing and the values can be predicted
  // directly.
  Fill(cutter, 2, MakeMap(100, 60, [](int32_t x, int32_t y) { return (x + y) & 0xFF; }));
  cutter.SetGrid(3, 2);
  SheetHolder made;
  ASSERT_EQ(cutter.SliceIntoSheet(made.sheet), kResultSuccess);

  CStickerPlaneSet planes(50);
  ASSERT_EQ(planes.LoadSheet(made.sheet), kResultSuccess);
  EXPECT_EQ(planes.GetGrid(), (Point{3, 2}));
  EXPECT_FALSE(planes.KeepsStickerPlaces());
  EXPECT_EQ(planes.FirstFilledPlane(), 0);
  ASSERT_NE(planes.GetPlane(0), nullptr);
  ASSERT_NE(planes.GetPlane(2), nullptr);
  // None of the stickers has a plane 1, so the layout makes none, rather than an empty one.
  EXPECT_EQ(planes.GetPlane(1), nullptr);
  EXPECT_EQ(planes.GetPlane(0)->GetWidth(), 102);
  EXPECT_EQ(planes.GetPlane(0)->GetHeight(), 60);
  // Sticker 4 (33 x 30, from (33, 30)) is centred at (51, 45) of the area.
  EXPECT_EQ(PixelAt(planes.GetPlane(0), 35, 30), Where(33, 30));
  // The left edge falls at 51 - 16.5 = 34.5 and the picture starts at column 35; the top is 45 -
  // 15 = 30. The map must land on the same spot as the colours: ten right and five down is source
  // pixel (43, 35), value 78.
  EXPECT_EQ(ValueAt(planes.GetPlane(2), 35 + 10, 30 + 5), (33 + 10 + 30 + 5) & 0xFF);

  // Cut again along the grid of the wider area (cells 34 wide), sticker 4
  // begins a column before its picture.
  SheetHolder again;
  ASSERT_EQ(planes.SliceIntoSheet(again.sheet), kResultSuccess);
  ASSERT_EQ(again.sheet->GetStickerCount(), 6);
  // Column 35 of the area less the cell's left edge at 34 gives column 1 of the new sticker.
  EXPECT_EQ(PixelAt(again.sheet->GetStickerAt(4)->GetPlane(0), 1, 0), Where(33, 30));
}

TEST(StickerPlaneSetTest, OverlappingStickersLayTheLaterOverTheEarlier) {
  sticker_test::StickerStrings strings;
  CStickerSheet* sheet = sticker_test::MakeSheet({{40, 40}, {40, 40}}, 1);
  sheet->GetStickerAt(0)->SetGridPosition({0.25f, 0.5f});
  sheet->GetStickerAt(1)->SetGridPosition({0.35f, 0.5f});
  // Sticker 1 gets a colour of its own, since both stickers otherwise show the same one and the
  // overlap would tell nothing.
  ASSERT_EQ(sheet->SetStickerPlane(1, 4, sticker_test::SolidImage(40, 40, 0xFF00FF00u)), kResultSuccess);
  CStickerPlaneSet planes(50);
  ASSERT_EQ(planes.LoadSheet(sheet), kResultSuccess);
  ASSERT_NE(planes.GetPlane(4), nullptr);
  // The first covers x 30..70, the second 50..90 of the 200 x 100 area.
  EXPECT_EQ(PixelAt(planes.GetPlane(4), 40, 50), 0xFF3080C0u);
  // Column 60 lies under both stickers, and the higher index wins. Column 40 belongs to the first
  // alone, and column 100 to neither, so it stays fully transparent.
  EXPECT_EQ(PixelAt(planes.GetPlane(4), 60, 50), 0xFF00FF00u);
  EXPECT_EQ(PixelAt(planes.GetPlane(4), 100, 50), 0u);
  sheet->Release();
}

TEST(StickerPlaneSetTest, TheLoadedGridIsHeldToTheEditorsBounds) {
  sticker_test::StickerStrings strings;
  struct Case {
    int32_t most;
    Point stored;
    Point shown;
  };
  const Case cases[] = {{30, {60, 10}, {30, 10}}, {50, {60, 10}, {50, 10}}, {30, {4, 2}, {4, 2}}};
  for (const Case& c : cases) {
    CStickerSheet* sheet = sticker_test::MakeSheet({{20, 20}}, 1);
    sheet->SetGrid(c.stored.x, c.stored.y);
    CStickerPlaneSet planes(c.most);
    ASSERT_EQ(planes.LoadSheet(sheet), kResultSuccess);
    EXPECT_EQ(planes.GetGrid(), c.shown);
    // Holding a stored grid to the bounds does not make the sheet count as gridless, so a later
    // cut follows the shown grid.
    EXPECT_FALSE(planes.KeepsStickerPlaces());
    planes.SetGrid(0, -5);
    EXPECT_EQ(planes.GetGrid(), (Point{1, 1}));
    // SetGrid obeys the same limits as loading: with a bound of 30 this gives 30 x 30, with 50 it
    // gives 45 x 50. Zero and negative counts were raised to 1 just before.
    planes.SetGrid(45, 100);
    EXPECT_EQ(planes.GetGrid(), (Point{std::min(45, c.most), c.most}));
    sheet->Release();
  }
}

TEST(StickerPlaneSetTest, AGridlessSheetKeepsItsStickersUntilTheGridChanges) {
  sticker_test::StickerStrings strings;
  CStickerSheet* sheet = sticker_test::MakeSheet({{40, 30}, {20, 50}}, 1);
  // Minus one in both directions takes the grid away. The plane set then shows 1 x 1, so
  // KeepsStickerPlaces is what tells this state from a real grid of one cell.
  sheet->SetGrid(-1, -1);
  sheet->GetStickerAt(0)->SetGridPosition({0.2f, 0.3f});
  sheet->GetStickerAt(1)->SetGridPosition({0.7f, 0.6f});
  CStickerPlaneSet planes(30);
  ASSERT_EQ(planes.LoadSheet(sheet), kResultSuccess);
  EXPECT_EQ(planes.GetGrid(), (Point{1, 1}));
  EXPECT_TRUE(planes.KeepsStickerPlaces());

  SheetHolder again;
  ASSERT_EQ(planes.SliceIntoSheet(again.sheet), kResultSuccess);
  EXPECT_FALSE(again.sheet->HasGrid());
  EXPECT_EQ(again.sheet->GetSize(), (Point{200, 100}));
  ASSERT_EQ(again.sheet->GetStickerCount(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    CSticker* before = sheet->GetStickerAt(i);
    CSticker* after = again.sheet->GetStickerAt(i);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetSize(), before->GetSize());
    // The positions are compared exactly: 0.2 and 0.3 must come back unchanged, not worked out
    // anew from rounded pixel edges.
    EXPECT_EQ(after->GetGridPosition(), before->GetGridPosition());
    EXPECT_EQ(PixelAt(after->GetPlane(4), 1, 1), 0xFF3080C0u);
  }

  // The same grid again keeps them; another cuts along the grid.
  planes.SetGrid(1, 1);
  EXPECT_TRUE(planes.KeepsStickerPlaces());
  planes.SetGrid(2, 1);
  EXPECT_FALSE(planes.KeepsStickerPlaces());
  SheetHolder gridded;
  ASSERT_EQ(planes.SliceIntoSheet(gridded.sheet), kResultSuccess);
  EXPECT_EQ(gridded.sheet->GetGrid(), (Point{2, 1}));
  EXPECT_EQ(gridded.sheet->GetStickerCount(), 2);
  // Two columns over the 200 x 100 area give cells of 100 x 100, whatever the sizes of the
  // stickers that were loaded.
  EXPECT_EQ(gridded.sheet->GetStickerAt(0)->GetSize(), (Point{100, 100}));
  sheet->Release();
}

TEST(StickerPlaneSetTest, AnAreaTooLargeToLayOutIsRefusedWithThePlanesKept) {
  sticker_test::StickerStrings strings;
  CStickerSheet* sheet = sticker_test::MakeSheet({{20, 20}}, 1);
  // This is 2,500,000,000 pixels, more than a signed 32-bit count can hold.
  sheet->SetSize(50000, 50000);
  CStickerPlaneSet planes(50);
  // The plane is filled before the load, so a load that dropped the old planes before checking the
  // area would show up below.
  Fill(planes, 0, MakeImage(10, 10, Where));
  EXPECT_EQ(planes.LoadSheet(sheet), kResultFileReadWriteError);
  ASSERT_NE(planes.GetPlane(0), nullptr);
  EXPECT_EQ(planes.GetPlane(0)->GetWidth(), 10);
  sheet->Release();
}

TEST(StickerPlaneSetTest, APictureFileFillsAPlaneAndOtherFilesLeaveItAsItWas) {
  sticker_test::StickerStrings strings;
  tintora_test::TempFolder folder("plane-file");
  // The name promises a picture and the content is plain text, so it is the content that has to
  // decide the result.
  folder.Make("words.png", "not a picture at all");
  CImage* picture = MakeImage(12, 8, Where);
  const vCFRef png(vCString(folder.Path("picture.png").c_str()));
  ASSERT_EQ(SaveImageToFile(&png, picture, vCString(u"PNG"), nullptr), kResultSuccess);
  picture->destroy(1);
  CStickerPlaneSet planes(30);
  ASSERT_EQ(planes.LoadPlaneFile(1, png), kResultSuccess);
  ASSERT_NE(planes.GetPlane(1), nullptr);
  EXPECT_EQ(planes.GetPlane(1)->GetBitsPerPixel(), 8) << "a map plane takes the picture as 8 bits";
  EXPECT_EQ(planes.GetPlane(1)->GetWidth(), 12);
  EXPECT_EQ(planes.LoadPlaneFile(1, vCFRef(vCString(folder.Path("words.png").c_str()))), kResultInvalidFile);
  // A missing file may fail with any code; what matters is that the failure leaves the plane
  // alone.
  EXPECT_NE(planes.LoadPlaneFile(1, vCFRef(vCString(folder.Path("none.png").c_str()))), kResultSuccess);
  ASSERT_NE(planes.GetPlane(1), nullptr);
  EXPECT_EQ(planes.GetPlane(1)->GetWidth(), 12) << "the plane as it was";
}

TEST(StickerSheetFileTest, ASheetIsWrittenWholeOrTheOldFileStays) {
  sticker_test::StickerStrings strings;
  tintora_test::TempFolder folder("sheet-file");
  folder.Make("Mine.stk", "the old sheet");
  const vCFRef target(vCString(folder.Path("Mine.stk").c_str()));

  // Nothing to write: refused, the old file whole and nothing beside it.
  SheetHolder empty;
  EXPECT_EQ(WriteStickerSheetFile(empty.sheet, target), kResultHandled);
  EXPECT_EQ(folder.Content("Mine.stk"), "the old sheet");

  CStickerSheet* sheet = sticker_test::MakeSheet({{20, 20}, {10, 10}}, 7);
  ASSERT_EQ(WriteStickerSheetFile(sheet, target), kResultSuccess);
  int32_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.root())) {
    (void)entry;
    ++files;
  }
  // Exactly one file may remain, so a helper file used while writing would have to be gone by now.
  EXPECT_EQ(files, 1);
  vCMemFile bytes;
  const std::string content = folder.Content("Mine.stk");
  ASSERT_GT(content.size(), 0u);
  bytes.WriteRaw(content.data(), static_cast<int32_t>(content.size()));
  // Writing leaves the stream at its end, so it must go back to the start before the sheet can be
  // read.
  bytes.Rewind();
  SheetHolder read;
  ASSERT_EQ(read.sheet->Read(&bytes), kResultSuccess);
  EXPECT_TRUE(read.sheet->SameGuid(sheet->GetGuid()));
  EXPECT_EQ(read.sheet->GetStickerCount(), 2);
  sheet->Release();
}

}  // namespace
