/*
 * Checks stickers and sheets in memory and as stored records, comparing the bytes written with the
 * parts read back. A record is a 4-byte tag, an 8-byte size and the content; a sheet's record
 * holds sticker records, which hold PNG planes and a position. The helpers build such records by
 * hand, also with wrong sizes or damaged content, and pass them through a memory stream to Read.
 * Two rules run through the tests: a faulty container is refused, while an unknown or undecodable
 * part inside a sound one is passed over. Sheets are reference counted, and identity between them
 * goes by GUID.
 */
#include "app/layers/sticker_sheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/layers/sticker_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image_format_dispatch.h"

namespace sticker_sheet_test {

using namespace sticker_test;


// Copies the bytes instead of casting the pointer, because the words in these files often start at
// odd offsets. The caller must make sure that four bytes are left at the offset.
uint32_t ReadWordAt(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}
int64_t ReadSizeAt(const std::vector<uint8_t>& bytes, size_t at) {
  int64_t value = 0;
  std::memcpy(&value, bytes.data() + at, 8);
  return value;
}

// The tags of a chunk list, walked by their sizes.
std::vector<uint32_t> TagsOf(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
  std::vector<uint32_t> tags;
  // Twelve bytes are the tag and the size, and the size counts the content alone. A chunk with 16
  // bytes of content therefore moves the walk on by 28. A rest too short for a head ends it.
  while (from + 12 <= to) {
    tags.push_back(ReadWordAt(bytes, from));
    from += 12 + static_cast<size_t>(ReadSizeAt(bytes, from + 4));
  }
  return tags;
}

std::vector<uint8_t> PngOf(CImageBase* image) {
  vCMemFile png;
  // EXPECT is used because ASSERT cannot leave a function that returns a value. The image stays
  // with the caller.
  EXPECT_EQ(kResultSuccess, SaveImageToStream(&png, image, vCString(u"PNG"), nullptr));
  return StreamBytes(png);
}

// A sticker record of the sub-records, its header size as given (-1: right).
std::vector<uint8_t> StickerRecord(const std::vector<uint8_t>& inner, int64_t size = -1) {
  std::vector<uint8_t> out;
  PutWord(out, sticker_tag::kSticker);
  // A size that disagrees with the content can be stated on purpose, to test how the reader treats
  // a wrong head.
  const uint64_t stated = size < 0 ? inner.size() : static_cast<uint64_t>(size);
  // The lowest byte goes first, so a size of 5 is stored as 05 followed by seven zero bytes.
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(stated >> (8 * i)));
  out.insert(out.end(), inner.begin(), inner.end());
  return out;
}

ResultCode ReadSticker(CSticker& sticker, const std::vector<uint8_t>& bytes, int64_t length = -1) {
  vCMemFile file;
  LoadStream(file, bytes);
  // The length is what the caller claims for the record, which need not be what the stream holds;
  // the refusal tests pass a different one.
  return sticker.Read(&file, length < 0 ? static_cast<int64_t>(bytes.size()) : length);
}

// The test framework builds a new fixture for each test, so strings_ is in place before the body
// runs and goes after it.
class StickerTest : public ::testing::Test {
 protected:
  StickerStrings strings_;
};

// ---- the sticker's planes ----

TEST_F(StickerTest, PlanesTakeTheirSlotsDepthAndTheStickersSize) {
  CSticker sticker;
  EXPECT_EQ(sticker.IsUsable(), 0);
  EXPECT_EQ(sticker.GetSize(), (Point{0, 0}));
  // Minus one in both coordinates means that no position has been set.
  EXPECT_EQ(sticker.GetGridPosition(), (Vec2{-1.0f, -1.0f}));

  CImage* colour = SolidImage(4, 3, 0xFF102030u);
  // The same image goes into slot 2 further down, so a refusal must leave it alive and with the
  // caller.
  EXPECT_EQ(sticker.SetPlane(8, colour), kResultBadParameter);
  EXPECT_EQ(sticker.SetPlane(1, nullptr), kResultBadParameter);
  CImage empty;
  EXPECT_EQ(sticker.SetPlane(0, &empty), kResultBadParameter);
  // A 32-bit image in a map's slot becomes an 8-bit copy of its mean.
  ASSERT_EQ(sticker.SetPlane(2, colour), kResultSuccess);
  ASSERT_EQ(sticker.GetPlane(2)->GetBitsPerPixel(), 8);
  EXPECT_EQ(ValueAt(sticker.GetPlane(2), 1, 1), (0x10 + 0x20 + 0x30) / 3);
  // A map alone gives the sticker no size; that comes from plane 0 or plane 4.
  EXPECT_EQ(sticker.GetSize(), (Point{0, 0}));

  // Plane 0 sets the size while plane 4 is absent; plane 4 then rules, and
  // every plane follows it.
  ASSERT_EQ(sticker.SetPlane(0, SolidImage(6, 2, 0xFFFF0000u)), kResultSuccess);
  EXPECT_EQ(sticker.GetSize(), (Point{6, 2}));
  // The map went in at 4 x 3 and is now 6 wide: planes already present are resized when the ruling
  // one changes.
  EXPECT_EQ(sticker.GetPlane(2)->GetWidth(), 6);
  ASSERT_EQ(sticker.SetPlane(4, MakeMap(10, 8, [](int32_t, int32_t) { return 200; })), kResultSuccess);
  ASSERT_EQ(sticker.GetPlane(4)->GetBitsPerPixel(), 32);
  // The conversion also works the other way: the grey value 200 is 0xC8, repeated in the three
  // colour channels with full alpha.
  EXPECT_EQ(PixelAt(sticker.GetPlane(4), 3, 3), 0xFFC8C8C8u);
  EXPECT_EQ(sticker.GetSize(), (Point{10, 8}));
  for (const int32_t plane : {0, 2, 4}) {
    EXPECT_EQ(sticker.GetPlane(plane)->GetWidth(), 10) << plane;
    EXPECT_EQ(sticker.GetPlane(plane)->GetHeight(), 8) << plane;
  }
  ASSERT_EQ(sticker.SetPlane(0, SolidImage(3, 3, 0xFF00FF00u)), kResultSuccess);
  // A new plane 0 no longer sets the size, because plane 4 is there. The 3 x 3 image is stretched
  // to 10 x 8 instead.
  EXPECT_EQ(sticker.GetSize(), (Point{10, 8}));
  EXPECT_EQ(sticker.GetPlane(0)->GetWidth(), 10);
  EXPECT_EQ(sticker.IsUsable(), 1);

  // Pyramids built from the planes as they were go when one changes.
  ASSERT_EQ(sticker.PreparePyramids(), kResultSuccess);
  EXPECT_EQ(sticker.IsPrepared(), 1);
  EXPECT_GT(sticker.GetPyramid(4)->GetLevelCount(), 0);
  ASSERT_EQ(sticker.SetPlane(5, MakeMap(10, 8, [](int32_t x, int32_t) { return x * 20; })), kResultSuccess);
  EXPECT_EQ(sticker.IsPrepared(), 0);
  // Setting plane 5 also drops the pyramid of plane 4, so PreparePyramids has to run again after
  // any such change.
  EXPECT_EQ(sticker.GetPyramid(4)->GetLevelCount(), 0);

  CSticker thin;
  ASSERT_EQ(thin.SetPlane(4, SolidImage(1, 5, 0xFFFFFFFFu)), kResultSuccess);
  // A picture one pixel wide is accepted as a plane but does not make a usable sticker, so success
  // from SetPlane is not enough to go by.
  EXPECT_EQ(thin.IsUsable(), 0);
}

// ---- the sticker's record ----

TEST_F(StickerTest, TheRecordHoldsThePlanesSetAndThePositionAndReadsBack) {
  CSticker sticker;
  // Half alpha with colours that vary over the picture would reveal a format that drops
  // transparency or blends the colours with it.
  ASSERT_EQ(sticker.SetPlane(0, MakeImage(5, 4, [](int32_t x, int32_t y) {
    return 0x80000000u | static_cast<CPixel>(x * 40 << 16 | y * 50);
  })), kResultSuccess);
  ASSERT_EQ(sticker.SetPlane(4, SolidImage(5, 4, 0xFF112233u)), kResultSuccess);
  sticker.SetGridPosition({0.25f, 0.75f});
  vCMemFile file;
  ASSERT_EQ(sticker.Write(&file), kResultSuccess);
  const std::vector<uint8_t> bytes = StreamBytes(file);
  ASSERT_GE(bytes.size(), 12u);
  EXPECT_EQ(ReadWordAt(bytes, 0), sticker_tag::kSticker);
  // The stated size leaves out the record's own 12-byte head.
  EXPECT_EQ(ReadSizeAt(bytes, 4), static_cast<int64_t>(bytes.size()) - 12);
  // Planes that are not set leave no trace in the record; the others come in slot order, with the
  // position last.
  EXPECT_EQ(TagsOf(bytes, 12, bytes.size()),
            (std::vector<uint32_t>{sticker_tag::kFirstPlane, sticker_tag::kFirstPlane + 4, sticker_tag::kGridPosition}));

  CSticker back;
  file.Rewind();
  ASSERT_EQ(back.Read(&file, static_cast<int64_t>(bytes.size())), kResultSuccess);
  // Reading has to stop exactly at the end of the record, because in a sheet the next one begins
  // there.
  EXPECT_EQ(file.GetPosition(), static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(back.GetGridPosition(), (Vec2{0.25f, 0.75f}));
  EXPECT_EQ(back.GetSize(), (Point{5, 4}));
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(back.GetPlane(0), x, y), PixelAt(sticker.GetPlane(0), x, y));
  EXPECT_EQ(back.GetPlane(1), nullptr);
}

TEST_F(StickerTest, RecordsReadAsTheirPositionsPlanesAndSizesAllow) {
  CImage* colour = SolidImage(3, 3, 0xFFAA5500u);
  const std::vector<uint8_t> png = PngOf(colour);
  colour->destroy(1);
  std::vector<uint8_t> damaged = png;
  // The chunk made from this states the shortened length, so the record is sound and the picture
  // alone is broken.
  damaged.resize(png.size() / 2);

  struct Case {
    const char* what;
    std::vector<uint8_t> inner;
    Vec2 position;
    bool colourPlane;
  };
  std::vector<uint8_t> unknown;
  // The unknown chunk stands before the picture, so a reader that did not skip its 3 bytes exactly
  // would miss the plane after it.
  PutChunk(unknown, 0x12345678, {1, 2, 3});
  PutChunk(unknown, sticker_tag::kFirstPlane + 4, png);
  std::vector<uint8_t> outside;
  PutChunk(outside, sticker_tag::kGridPosition, FloatBytes({1.7f, -0.2f}));
  std::vector<uint8_t> unset;
  // Brought onto the sheet like the case above, this would become (0, 0). The pair has to be
  // recognised as unset before the limits are applied.
  PutChunk(unset, sticker_tag::kGridPosition, FloatBytes({-1.0f, -1.0f}));
  std::vector<uint8_t> broken;
  PutChunk(broken, sticker_tag::kFirstPlane + 4, damaged);
  const Case cases[] = {
      {"an unknown record is passed over", unknown, {-1.0f, -1.0f}, true},
      {"a position outside the sheet is brought onto it", outside, {1.0f, 0.0f}, false},
      {"an unset position stays unset", unset, {-1.0f, -1.0f}, false},
      {"a plane that does not decode is left out", broken, {-1.0f, -1.0f}, false},
  };
  for (const Case& c : cases) {
    CSticker sticker;
    EXPECT_EQ(ReadSticker(sticker, StickerRecord(c.inner)), kResultSuccess) << c.what;
    EXPECT_EQ(sticker.GetGridPosition(), c.position) << c.what;
    EXPECT_EQ(sticker.GetPlane(4) != nullptr, c.colourPlane) << c.what;
  }

  // The header must state the length given, else nothing is touched.
  CSticker kept;
  ASSERT_EQ(kept.SetPlane(4, SolidImage(3, 3, 0xFF000000u)), kResultSuccess);
  // The head states 5 bytes where the content is longer. The plane set before survives, so the
  // head is checked before the old content is cleared.
  EXPECT_EQ(ReadSticker(kept, StickerRecord(unknown, 5)), kResultFileReadWriteError);
  EXPECT_NE(kept.GetPlane(4), nullptr);
  // A sub-record must end within its record, not merely within the stream.
  std::vector<uint8_t> record = StickerRecord(unknown);
  std::vector<uint8_t> longer;
  PutChunk(longer, sticker_tag::kGridPosition, FloatBytes({0.5f, 0.5f, 0.5f, 0.5f}));
  // The position chunk is 12 + 16 = 28 bytes, of which the record takes in the first 16: the head
  // and one float. The other 12 follow outside the record, so the stream could supply them
  // although the record has ended.
  std::vector<uint8_t> cut = StickerRecord(std::vector<uint8_t>(longer.begin(), longer.begin() + 16));
  cut.insert(cut.end(), longer.begin() + 16, longer.end());
  // The length passed is 40 - 12 = 28, which agrees with the record's head. The refusal can
  // therefore come from the inner chunk alone.
  EXPECT_EQ(ReadSticker(kept, cut, static_cast<int64_t>(cut.size()) - 12), kResultFileReadWriteError);
  EXPECT_EQ(kept.GetGridPosition(), (Vec2{-1.0f, -1.0f}));
  // A record longer than the stream is refused.
  EXPECT_EQ(ReadSticker(kept, record, static_cast<int64_t>(record.size()) + 1), kResultFileReadWriteError);
}

TEST_F(StickerTest, APictureDeclaringMorePixelsThanItsBytesCanHoldIsRefusedUndecoded) {
  // A PNG head declaring 30000 x 30000 grey pixels, with a few bytes of data.
  CImage8* small = MakeMap(4, 4, [](int32_t, int32_t) { return 9; });
  std::vector<uint8_t> png = PngOf(small);
  small->destroy(1);
  ASSERT_GT(png.size(), 33u);
  CImage8 decoded;
  // The untouched picture decodes first, which shows that the later refusal comes from the changed
  // dimensions.
  ASSERT_EQ(DecodeStickerPicture(png.data(), static_cast<int64_t>(png.size()), &decoded), kResultSuccess);
  EXPECT_EQ(ValueAt(&decoded, 3, 3), 9);
  const uint8_t huge[4] = {0x00, 0x00, 0x75, 0x30};  // 30000, big-endian
  // In a PNG the 8-byte signature, the chunk length and the name "IHDR" come first, so the width
  // is at byte 16 and the height at byte 20.
  std::memcpy(png.data() + 16, huge, 4);
  std::memcpy(png.data() + 20, huge, 4);
  // The head's checksum over "IHDR" and its 13 bytes.
  uint32_t crc = 0xFFFFFFFFu;
  // The checksum has to match the new dimensions, or the picture could be refused as damaged and
  // the size limit would go untested.
  for (size_t i = 12; i < 29; ++i) {
    crc ^= png[i];
    // This is the CRC-32 of PNG, one bit at a time. Subtracting the low bit from zero gives all
    // ones or all zeros, so the polynomial is applied just when that bit is set.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  crc ^= 0xFFFFFFFFu;
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  CImage8 target;
  EXPECT_EQ(DecodeStickerPicture(png.data(), static_cast<int64_t>(png.size()), &target), kResultFileReadWriteError);
  // No pixels may have been made for the 900,000,000 declared: the refusal has to come before the
  // image is allocated.
  EXPECT_EQ(target.HasPixels(), 0);
}

// ---- the sheet ----

// A sheet file of three stickers (the middle one unusable), with a name,
// grid, preview and size.
std::vector<uint8_t> SheetFile(CStickerSheet* sheet) {
  vCMemFile file;
  // Writing gives a sheet without a GUID a new one, so this call can change the sheet it is
  // passed.
  EXPECT_EQ(kResultSuccess, sheet->Write(&file, 1));
  return StreamBytes(file);
}

// The caller owns the one reference and must release it.
CStickerSheet* ThreeStickerSheet() {
  auto* sheet = new CStickerSheet();
  EXPECT_EQ(sheet->SetStickerPlane(0, 4, SolidImage(6, 4, 0xFFFF0000u)), kResultSuccess);
  // One pixel wide, so not usable: it holds index 1 in memory but is not written.
  EXPECT_EQ(sheet->SetStickerPlane(1, 4, SolidImage(1, 4, 0xFF00FF00u)), kResultSuccess);
  EXPECT_EQ(sheet->SetStickerPlane(2, 4, SolidImage(8, 3, 0xFF0000FFu)), kResultSuccess);
  EXPECT_EQ(sheet->SetStickerPlane(2, 5, MakeMap(8, 3, [](int32_t x, int32_t) { return x * 30; })), kResultSuccess);
  sheet->GetStickerAt(0)->SetGridPosition({0.2f, 0.5f});
  sheet->GetStickerAt(2)->SetGridPosition({0.8f, 0.5f});
  sheet->SetName(vCString(u"Primaries"));
  sheet->SetGrid(3, 1);
  sheet->SetSize(30, 10);
  sheet->SetShadowDefault(0);
  sheet->SetPreview(SolidImage(12, 4, 0xFF808080u));
  return sheet;
}

ResultCode ReadSheet(CStickerSheet* sheet, const std::vector<uint8_t>& bytes) {
  vCMemFile file;
  LoadStream(file, bytes);
  return sheet->Read(&file);
}

ResultCode Summarise(const std::vector<uint8_t>& bytes, StickerSheetSummary* summary) {
  vCMemFile file;
  LoadStream(file, bytes);
  return ReadStickerSheetSummary(&file, summary);
}

TEST_F(StickerTest, ASheetFileReadsBackWholeWithGapsForUnusableStickersAndANewGuid) {
  CStickerSheet* sheet = ThreeStickerSheet();
  EXPECT_FALSE(sheet->HasGuid());
  const std::vector<uint8_t> bytes = SheetFile(sheet);
  // A zero GUID was given one, which the sheet keeps.
  ASSERT_TRUE(sheet->HasGuid());
  const size_t header = std::char_traits<char16_t>::length(kHeaderText);
  // The 13 bytes after the text are its closing zero, the 4-byte tag and the 8-byte size. The text
  // is stored with one byte for each character, although the constant is UTF-16.
  ASSERT_GT(bytes.size(), header + 13);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(header)), "Tintora Sticker Sheet");
  EXPECT_EQ(bytes[header], 0);
  EXPECT_EQ(ReadWordAt(bytes, header + 1), sticker_tag::kSheet);
  EXPECT_EQ(ReadSizeAt(bytes, header + 5), static_cast<int64_t>(bytes.size() - header - 13));
  using namespace sticker_tag;
  // An index chunk goes before each sticker written. The middle sticker has neither, so the gap is
  // known from the indexes alone.
  EXPECT_EQ(TagsOf(bytes, header + 13, bytes.size()),
            (std::vector<uint32_t>{kSheetGuid, kSheetName, kSheetShadow, kSheetGrid, kSheetPreview, kSheetSize,
                                   kSheetStickerIndex, kSticker, kSheetStickerIndex, kSticker}));

  auto* back = new CStickerSheet();
  ASSERT_EQ(ReadSheet(back, bytes), kResultSuccess);
  EXPECT_EQ(back->IsLoaded(), 1);
  EXPECT_TRUE(back->SameGuid(sheet->GetGuid()));
  EXPECT_EQ(back->GetName(), vCString(u"Primaries"));
  EXPECT_EQ(back->GetShadowDefault(), 0u);
  EXPECT_EQ(back->GetGrid(), (Point{3, 1}));
  EXPECT_EQ(back->GetSize(), (Point{30, 10}));
  ASSERT_NE(back->GetPreview(), nullptr);
  EXPECT_EQ(back->GetPreview()->GetWidth(), 12);
  // The count is the highest index plus one, not the number of stickers read, so callers must
  // expect null in between.
  ASSERT_EQ(back->GetStickerCount(), 3);
  EXPECT_EQ(back->GetStickerAt(1), nullptr);
  ASSERT_NE(back->GetStickerAt(2), nullptr);
  EXPECT_EQ(back->GetStickerAt(2)->GetGridPosition(), (Vec2{0.8f, 0.5f}));
  EXPECT_EQ(ValueAt(back->GetStickerAt(2)->GetPlane(5), 7, 1), 210);
  // Width and height are taken separately: 8 comes from the 8 x 3 sticker and 4 from the 6 x 4
  // one.
  EXPECT_EQ(back->GetMaxStickerSize(), (Point{8, 4}));
  // A loaded sheet is not read again.
  EXPECT_EQ(ReadSheet(back, {1, 2, 3}), kResultSuccess);

  // The summary gives GUID, size and preview without the stickers.
  StickerSheetSummary summary;
  ASSERT_EQ(Summarise(bytes, &summary), kResultSuccess);
  EXPECT_EQ(std::memcmp(summary.guid, sheet->GetGuid(), kStickerGuidBytes), 0);
  EXPECT_EQ(summary.width, 30);
  EXPECT_EQ(summary.height, 10);
  ASSERT_NE(summary.preview, nullptr);
  EXPECT_EQ(PixelAt(summary.preview, 3, 2), 0xFF808080u);
  // The preview from a summary belongs to the caller, who has to free it.
  summary.preview->destroy(1);

  // A copy is the same record, GUID and all.
  CStickerSheet* copy = back->Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->SameGuid(sheet->GetGuid()));
  EXPECT_EQ(copy->GetStickerCount(), 3);
  vCMemFile again;
  ASSERT_EQ(copy->Write(&again, 1), kResultSuccess);
  // Equal bytes mean that writing adds nothing that varies from run to run, and that the copy
  // keeps the gap at index 1.
  EXPECT_EQ(StreamBytes(again), bytes);
  copy->Release();
  back->Release();
  sheet->Release();
}

TEST_F(StickerTest, HeadersGridsAndSizesOfSheetRecordsAreReadAsTheyMayBe) {
  CStickerSheet* sheet = ThreeStickerSheet();
  const std::vector<uint8_t> file = SheetFile(sheet);
  const size_t header = std::char_traits<char16_t>::length(kHeaderText) + 1;
  // What is left after the text and its closing zero is the bare sheet record, which can be read
  // without a header.
  const std::vector<uint8_t> record(file.begin() + static_cast<long>(header), file.end());

  // Another header: read as a headerless sheet would be, but no summary.
  std::vector<uint8_t> other = file;
  other[0] = 'X';
  // A new sheet is used for each attempt, since one that is already loaded reports success without
  // reading.
  CStickerSheet* read = new CStickerSheet();
  EXPECT_EQ(ReadSheet(read, other), kResultFileReadWriteError);
  read->Release();
  read = new CStickerSheet();
  EXPECT_EQ(ReadSheet(read, record), kResultSuccess);
  read->Release();
  StickerSheetSummary summary;
  EXPECT_EQ(Summarise(other, &summary), kResultFileReadWriteError);
  EXPECT_EQ(Summarise(record, &summary), kResultFileReadWriteError);
  EXPECT_EQ(summary.preview, nullptr);
  // A stream no longer than the header is read without looking for one.
  vCMemFile shortStream;
  // Twelve bytes are just the head of the sheet record, fewer than the 21 characters of the header
  // text.
  LoadStream(shortStream, std::vector<uint8_t>(record.begin(), record.begin() + 12));
  read = new CStickerSheet();
  EXPECT_EQ(read->Read(&shortStream), kResultFileReadWriteError);
  // Recognising a stream asks for less than reading it: this one passes as a sheet although Read
  // has refused it.
  EXPECT_EQ(IsStickerSheetStream(&shortStream), 1);
  read->Release();

  // Grids of 0 x 77 cells read as 1 x 50; a sheet with a grid and no size
  // is the grid of its largest sticker, and the stickers without position
  // go into its cells in index order.
  std::vector<uint8_t> inner;
  const uint8_t guid[16] = {9};
  PutChunk(inner, sticker_tag::kSheetGuid, std::vector<uint8_t>(guid, guid + 16));
  PutChunk(inner, sticker_tag::kSheetGrid, WordBytes({0, 77}));
  CSticker one;
  ASSERT_EQ(one.SetPlane(4, SolidImage(10, 6, 0xFF000000u)), kResultSuccess);
  vCMemFile stickerRecord;
  ASSERT_EQ(one.Write(&stickerRecord), kResultSuccess);
  // The same sticker record is stored under both indexes, and neither has a position, so the
  // places checked below come from the grid.
  for (uint32_t index : {0u, 1u}) {
    PutChunk(inner, sticker_tag::kSheetStickerIndex, WordBytes({index}));
    const std::vector<uint8_t> bytes = StreamBytes(stickerRecord);
    inner.insert(inner.end(), bytes.begin(), bytes.end());
  }
  // An index past the bounds reads no sticker.
  PutChunk(inner, sticker_tag::kSheetStickerIndex, WordBytes({50001}));
  const std::vector<uint8_t> third = StreamBytes(stickerRecord);
  inner.insert(inner.end(), third.begin(), third.end());
  std::vector<uint8_t> gridded;
  PutChunk(gridded, sticker_tag::kSheet, inner);
  read = new CStickerSheet();
  ASSERT_EQ(ReadSheet(read, gridded), kResultSuccess);
  EXPECT_EQ(read->GetGrid(), (Point{1, 50}));
  // One column of 10 pixels and 50 rows of 6 make 10 x 300. The first centre is at 3 / 300 = 0.01
  // and the second at 9 / 300 = 0.03.
  EXPECT_EQ(read->GetSize(), (Point{10, 300}));
  ASSERT_EQ(read->GetStickerCount(), 2);
  EXPECT_EQ(read->GetStickerAt(0)->GetGridPosition(), (Vec2{0.5f, 0.01f}));
  EXPECT_FLOAT_EQ(read->GetStickerAt(1)->GetGridPosition().y, (6.0f + 3.0f) / 300.0f);
  read->Release();

  // A sheet without size and grid is refused and left without stickers.
  std::vector<uint8_t> sizeless;
  // The GUID chunk takes 12 + 16 = 28 bytes and the grid chunk 12 + 8 = 20. Leaving out both keeps
  // the stickers readable, so the refusal is due to the missing size and grid.
  PutChunk(sizeless, sticker_tag::kSheet, std::vector<uint8_t>(inner.begin() + 28 + 20, inner.end()));
  read = new CStickerSheet();
  EXPECT_EQ(ReadSheet(read, sizeless), kResultFileReadWriteError);
  EXPECT_EQ(read->GetStickerCount(), 0);
  EXPECT_EQ(read->IsLoaded(), 0);
  read->Release();
  sheet->Release();
}

TEST_F(StickerTest, TheNearestStickerWinsAndOnePixelSheetsDivideByNothing) {
  CStickerSheet* empty = new CStickerSheet();
  EXPECT_EQ(empty->FindNearestSticker({0.5f, 0.5f}), -1);
  // With a single pixel there is no distance from the first to the last, so turning a pixel into a
  // fraction must not divide by zero.
  empty->SetSize(1, 1);
  EXPECT_EQ(empty->FindStickerAtPixel({0.0f, 0.0f}), -1);
  empty->Release();

  CStickerSheet* sheet = MakeSheet({{4, 4}, {4, 4}, {4, 4}}, 1);
  sheet->GetStickerAt(0)->SetGridPosition({0.25f, 0.5f});
  sheet->GetStickerAt(1)->SetGridPosition({0.75f, 0.5f});
  sheet->GetStickerAt(2)->SetGridPosition({0.75f, 0.5f});
  // The stickers lie near columns 25 and 75. Column 50 is about halfway and goes to sticker 0;
  // stickers 1 and 2 share one place, and the lower index wins. A row of 7 lies outside the single
  // row and still finds a sticker.
  sheet->SetSize(101, 1);
  const struct {
    Vec2 pixel;
    int32_t index;
  } cases[] = {{{10.0f, 0.0f}, 0}, {{90.0f, 0.0f}, 1}, {{50.0f, 0.0f}, 0}, {{75.0f, 7.0f}, 1}};
  for (const auto& c : cases) EXPECT_EQ(sheet->FindStickerAtPixel(c.pixel), c.index) << c.pixel.x;
  sheet->Release();
}

TEST_F(StickerTest, AnImageMakesAOneStickerSheetAndAListHoldsASheetOnce) {
  CStickerSheet* sheet = new CStickerSheet();
  ASSERT_EQ(sheet->SetFromImage(SolidImage(20, 10, 0xFF123456u)), kResultSuccess);
  EXPECT_EQ(sheet->GetGrid(), (Point{1, 1}));
  EXPECT_EQ(sheet->GetSize(), (Point{20, 10}));
  EXPECT_EQ(sheet->GetMaxStickerSize(), (Point{20, 10}));
  EXPECT_TRUE(sheet->HasGuid());
  ASSERT_NE(sheet->GetStickerAt(0), nullptr);
  EXPECT_NE(sheet->GetStickerAt(0)->GetPlane(4), nullptr);
  EXPECT_EQ(sheet->GetStickerAt(0)->GetGridPosition(), (Vec2{0.5f, 0.5f}));

  DocumentSheetList list;
  ASSERT_EQ(list.Add(sheet), kResultSuccess);
  CStickerSheet* twin = sheet->Clone();
  ASSERT_NE(twin, nullptr);
  // The twin has the GUID of the sheet already listed, so adding it succeeds without a second
  // entry. Holds asks about the object itself and therefore says no.
  EXPECT_EQ(list.Add(twin), kResultSuccess);
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.Holds(twin), 0);
  list.ReplaceAt(0, twin);
  EXPECT_EQ(list.GetAt(0), twin);
  // Replacing gives up the list's reference to the old sheet and takes one to the new, so the
  // test's own reference is all that sheet has left.
  EXPECT_EQ(sheet->GetUseCount(), 1);
  EXPECT_EQ(twin->GetUseCount(), 2);
  sheet->Release();
  twin->Release();
  // The twin lives on through the list's reference after the test has released its own.
  EXPECT_EQ(list.GetAt(0)->GetUseCount(), 1);
}

}  // namespace sticker_sheet_test
