/*
 * Checks the file-type table, the three global codec lists and the rows and filter text of
 * vCFTypeList through their public calls, with GoogleTest. The helpers turn strings and
 * double-0-ended filter buffers into std::u16string, so that embedded zeros take part in the
 * comparisons. The codec lists are process-wide state: one test fills them from the platform, the
 * CodecTypes fixture fills them by hand, and both clear them afterwards, because the plain tests
 * expect them empty. List tests build a vCFTypeList, add custom entries and type ids, then check
 * that look-ups, codes, extensions and filter text all follow the same row numbering.
 */
#include "framework/core/file_types.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/core/path.h"

namespace {

// Takes the length from GetLength rather than from the first 0, so a wrong stored length shows up
// as a difference.
std::u16string Text(const vCString& s) { return std::u16string(s.c_str(), static_cast<size_t>(s.GetLength())); }

// The filter text up to and including its closing double 0.
std::u16string FilterText(const vCFTypeList& list, int32_t capacity = 4096) {
  // The '#' filling keeps characters that were not written apart from the zeros the filter text
  // ends with.
  std::u16string buffer(static_cast<size_t>(capacity), u'#');
  list.BuildFilterString(buffer.data(), capacity);
  // The count constructor is needed for the search text: a literal of two zeros passed as a C
  // string would have length 0 and be found at once.
  const size_t end = buffer.find(std::u16string(2, u'\0'));
  // Without a closing double 0 the whole buffer comes back, '#' filling included, so the
  // comparison fails visibly instead of reading on.
  return end == std::u16string::npos ? buffer : buffer.substr(0, end + 2);
}

// Builds the expected filter text: Filter({u"A", u"*"}) gives A, 0, *, 0, 0. An empty part would
// put two zeros in a row, where FilterText stops, so parts must not be empty.
std::u16string Filter(std::initializer_list<std::u16string> parts) {
  std::u16string text;
  for (const std::u16string& part : parts) text += part + u'\0';
  return text + u'\0';
}

// Leaves the MIME type empty and both class ids zero, as a caller's own entry would have them.
FileTypeEntry Entry(int32_t id, const char16_t* description, const char16_t* extensions, uint32_t code = 0) {
  FileTypeEntry entry;
  entry.id = id;
  entry.description = description;
  entry.extensions = extensions;
  entry.typeCode = code;
  return entry;
}

TEST(BuiltInFileTypes, EntriesComeFromTheTable) {
  FileTypeEntry entry;
  // These two fields are set beforehand to tell apart what a built-in id leaves alone (the MIME
  // type) from what it resets (the class ids).
  entry.mimeType = u"kept/as-is";
  entry.decoderClassId.bytes[0] = 7;
  ASSERT_EQ(GetFileTypeEntry(kFileTypePsd, entry), kResultSuccess);
  EXPECT_EQ(entry.id, kFileTypePsd);
  EXPECT_EQ(Text(entry.description), u"Photoshop PSD (*.psd)");
  EXPECT_EQ(Text(entry.extensions), u".psd");
  EXPECT_EQ(entry.typeCode, FourCharCode("8BPS"));
  EXPECT_EQ(Text(entry.mimeType), u"kept/as-is");
  EXPECT_EQ(entry.decoderClassId, CodecClassId());

  ASSERT_EQ(GetFileTypeEntry(kFileTypeWav, entry), kResultSuccess);
  EXPECT_EQ(Text(entry.description), u"WAV Audio (*.wav)");
  EXPECT_EQ(entry.typeCode, FourCharCode(".WAV"));

  // 25 is refused here although GetEntryAt accepts it for a row. The two codec ids fail because
  // the lists are empty: indexes 0 and 3 both lie past a count of 0.
  for (int32_t id : {0, 25, 26, -1, 0x5000, kReadableImageTypeBase, kWritableImageTypeBase + 3})
    EXPECT_EQ(GetFileTypeEntry(id, entry), kResultBadParameter) << id;
  // The table includes id 27 itself; 28 is the first id that gives the empty text.
  EXPECT_EQ(Text(FileTypeDescription(27)), u"Num Types Index.");
  EXPECT_EQ(Text(FileTypeDescription(28)), u"");
}

// Runs against the real platform codecs, so the six names and their order are those the platform
// must report. All three lists are expected to be equal in length and order, since each of these
// formats has both a decoder and an encoder.
TEST(BuiltInFileTypes, CodecListsComeFromThePlatformCodecsInTheirOrder) {
  // Holds only while the tests that fill the lists also empty them.
  EXPECT_EQ(ReadableImageTypes.count, 0);
  ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  const char16_t* const descriptions[] = {u"BMP Image", u"JPEG Image", u"GIF Image",
                                          u"TIFF Image", u"PNG Image", u"JP2 Image"};
  const char16_t* const mime_types[] = {u"image/bmp", u"image/jpeg", u"image/gif",
                                        u"image/tiff", u"image/png", u"image/jp2"};
  const vCArray<FileTypeEntry>* lists[] = {&ReadableImageTypes, &WritableImageTypes, &ReadWriteImageTypes};
  const int32_t bases[] = {kReadableImageTypeBase, kWritableImageTypeBase, kReadWriteImageTypeBase};
  for (int32_t l = 0; l < 3; ++l) {
    ASSERT_EQ(lists[l]->count, 6);
    for (int32_t i = 0; i < 6; ++i) {
      const FileTypeEntry& entry = lists[l]->ElementAt(i);
      // An id is its list's base plus the entry's index, which is what lets a look-up by id go
      // straight to the element: entry 4 of the writable list is 0x20004.
      EXPECT_EQ(entry.id, bases[l] + i);
      EXPECT_EQ(Text(entry.description), descriptions[i]);
      EXPECT_EQ(Text(entry.mimeType), mime_types[i]);
      EXPECT_EQ(entry.typeCode, 0u);
      // Readable entries name a decoder, writable ones an encoder, read-write both.
      EXPECT_EQ(entry.decoderClassId == CodecClassId(), l == 1);
      EXPECT_EQ(entry.encoderClassId == CodecClassId(), l == 0);
    }
  }
  // The names callers use find their encoders; extensions their decoders.
  const std::pair<const char16_t*, int32_t> names[] = {
      {u"BMP", 0}, {u"jpg", 1}, {u"JPEG", 1}, {u"GIF", 2}, {u"TIFF", 3}, {u"png", 4}, {u"PNG Image", 4}, {u"JP2", 5}};
  // Each name goes through the same normalisation as the descriptions, so "jpg" and "JPEG" both
  // become "jpeg" and reach index 1.
  for (const auto& [name, index] : names) {
    FileTypeEntry entry;
    ASSERT_EQ(FindWritableTypeByName(name, entry), kResultSuccess) << vCString(name).ToNarrow();
    EXPECT_EQ(entry.id, kWritableImageTypeBase + index);
  }
  EXPECT_EQ(FindReadableTypeByExtension(u"tif"), kReadableImageTypeBase + 3);
  EXPECT_EQ(FindReadableTypeByExtension(u".JPEG"), kReadableImageTypeBase + 1);
  EXPECT_EQ(FindWritableTypeByExtension(u"j2k"), kWritableImageTypeBase + 5);
  // The lists outlive the test; AddTypeExpandsGroups, for one, expects codec bases to add built-in
  // ids only.
  ClearCodecTypeLists();
  EXPECT_EQ(ReadableImageTypes.count, 0);
  EXPECT_EQ(WritableImageTypes.count, 0);
  EXPECT_EQ(ReadWriteImageTypes.count, 0);
}

TEST(NormaliseFormatName, MakesTheShortLowerCaseKey) {
  // The text is cut at "Image", so a name that begins with it becomes empty; a leading dot and
  // blanks are dropped, "jpg" becomes "jpeg", and two long format names map to their short keys.
  // Any text with "photoshop" in it becomes "psd", while other descriptions keep their pattern
  // part, as the painting one shows.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"JPEG Image", u"jpeg"},
      {u"PNG Image", u"png"},
      {u".jpg", u"jpeg"},
      {u". \tJPG", u"jpeg"},
      {u"Photoshop PSD (*.psd)", u"psd"},
      {u"Tintora Painting (*.ptg)", u"tintora painting (*.ptg)"},
      {u"Image Files Flag.", u""},
      {u"image", u""},
      {u"Portable Network Graphics", u"png"},
      {u"Graphics Interchange Format", u"gif"},
      {u"TIFF", u"tiff"},
      {u"", u""},
  };
  for (const auto& [in, out] : cases) {
    vCString name = in;
    NormaliseFormatName(name);
    EXPECT_EQ(Text(name), out) << vCString(in).ToNarrow();
  }
}

// Three codecs as the platform might list them.
class CodecTypes : public ::testing::Test {
 protected:
  // The ids must equal base plus index, as BuildCodecTypeLists would number them. The lists differ
  // on purpose: BMP and TIFF can only be read, PNG can only be written, and JPEG is in all three,
  // so a look-up in the wrong list gives a different answer. The patterns are upper-case to show
  // that comparisons and filter text do not depend on the case.
  void SetUp() override {
    ASSERT_EQ(ReadableImageTypes.Add(Entry(0x10000, u"BMP Image", u"*.BMP;*.DIB;*.RLE")), kResultSuccess);
    ASSERT_EQ(ReadableImageTypes.Add(Entry(0x10001, u"JPEG Image", u"*.JPG;*.JPEG;*.JPE;*.JFIF")), kResultSuccess);
    ASSERT_EQ(ReadableImageTypes.Add(Entry(0x10002, u"TIFF Image", u"*.TIF;*.TIFF")), kResultSuccess);
    ASSERT_EQ(WritableImageTypes.Add(Entry(0x20000, u"PNG Image", u"*.PNG")), kResultSuccess);
    ASSERT_EQ(WritableImageTypes.Add(Entry(0x20001, u"JPEG Image", u"*.JPG;*.JPEG;*.JPE;*.JFIF")), kResultSuccess);
    ASSERT_EQ(ReadWriteImageTypes.Add(Entry(0x30000, u"JPEG Image", u"*.JPG;*.JPEG;*.JPE;*.JFIF")), kResultSuccess);
  }
  // Also runs after a failed assertion, so the hand-made entries do not reach the next test.
  void TearDown() override { ClearCodecTypeLists(); }
};

TEST_F(CodecTypes, CodecIdsNameTheirListEntries) {
  FileTypeEntry entry;
  ASSERT_EQ(GetFileTypeEntry(0x10002, entry), kResultSuccess);
  EXPECT_EQ(Text(entry.description), u"TIFF Image");
  ASSERT_EQ(GetFileTypeEntry(0x20000, entry), kResultSuccess);
  EXPECT_EQ(Text(entry.description), u"PNG Image");
  ASSERT_EQ(GetFileTypeEntry(0x30000, entry), kResultSuccess);
  EXPECT_EQ(entry.id, 0x30000);
  // The first index past each list: 3 with three readable entries, and below 1 with one read-write
  // entry.
  EXPECT_EQ(GetFileTypeEntry(0x10003, entry), kResultBadParameter);
  EXPECT_EQ(GetFileTypeEntry(0x30001, entry), kResultBadParameter);

  // TearDown clears the lists once more after this, so clearing empty lists has to work too.
  ClearCodecTypeLists();
  EXPECT_EQ(ReadableImageTypes.count, 0);
  EXPECT_EQ(GetFileTypeEntry(0x10000, entry), kResultBadParameter);
}

TEST_F(CodecTypes, ExtensionLookupsTryTheCodecsThenTheBuiltInTypes) {
  EXPECT_EQ(FindReadableTypeByExtension(u"tif"), 0x10002);
  EXPECT_EQ(FindReadableTypeByExtension(u".JPEG"), 0x10001);
  // No codec here has this extension, so the search goes on to the default extensions of the
  // built-in types.
  EXPECT_EQ(FindReadableTypeByExtension(u"psd"), kFileTypePsd);
  EXPECT_EQ(FindReadableTypeByExtension(u".txt"), kFileTypeText);
  // PNG is in the writable list only, and the readable look-up does not consult that one.
  EXPECT_EQ(FindReadableTypeByExtension(u"png"), 0);
  // An empty extension must give 0 and not match a built-in type whose default extension is empty,
  // such as 25.
  EXPECT_EQ(FindReadableTypeByExtension(u""), 0);
  EXPECT_EQ(FindWritableTypeByExtension(u"png"), 0x20000);
  EXPECT_EQ(FindWritableTypeByExtension(u"tif"), 0);
}

TEST_F(CodecTypes, NameLookupsCompareNormalisedNames) {
  FileTypeEntry entry;
  for (const char16_t* name : {u"PNG", u"png", u"PNG Image", u"Portable Network Graphics"}) {
    ASSERT_EQ(FindWritableTypeByName(name, entry), kResultSuccess);
    EXPECT_EQ(entry.id, 0x20000);
  }
  for (const char16_t* name : {u"jpg", u"JPEG"}) {
    ASSERT_EQ(FindWritableTypeByName(name, entry), kResultSuccess);
    EXPECT_EQ(entry.id, 0x20001);
  }
  ASSERT_EQ(FindWritableTypeByName(u"PSD", entry), kResultSuccess);
  EXPECT_EQ(entry.id, kFileTypePsd);
  // "image" normalises to the empty key. No codec description does, but that of group 8 does, so
  // the group is the answer and not a failure.
  ASSERT_EQ(FindWritableTypeByName(u"image", entry), kResultSuccess);
  EXPECT_EQ(entry.id, kFileTypeImageGroup);
  // TIFF is registered as readable only, and neither built-in candidate, 8 or 9, matches it.
  EXPECT_EQ(FindWritableTypeByName(u"tiff", entry), kResultBadParameter);

  ASSERT_EQ(FindReadableTypeByDescription(u"tiff image", entry), kResultBadParameter);  // "Image" is case-sensitive
  // With "Image" in the text the whole description is compared, ignoring case. Without it, as for
  // "jpeg" below, the descriptions are cut before their "Image" first, so "JPEG Image" counts as
  // "JPEG".
  ASSERT_EQ(FindReadableTypeByDescription(u"tiff Image", entry), kResultSuccess);
  EXPECT_EQ(entry.id, 0x10002);
  ASSERT_EQ(FindReadableTypeByDescription(u"jpeg", entry), kResultSuccess);
  EXPECT_EQ(entry.id, 0x10001);
  EXPECT_EQ(FindReadableTypeByDescription(u"PNG", entry), kResultBadParameter);
}

TEST(FileTypeList, AddTypeExpandsGroups) {
  struct Case {
    int32_t id;
    ResultCode result;
    std::vector<int32_t> added;
  };
  // Codec bases succeed even with empty lists, because their built-in groups follow. Ids that are
  // no group, such as 5 and 9, add nothing and give an error here, whereas AddTypes appends them.
  const Case cases[] = {
      {kFileTypeImageGroup, kResultSuccess, {9}},
      {kFileTypeReadOnlyImageGroup, kResultSuccess, {12}},
      {kFileTypeTextGroup, kResultSuccess, {15, 16}},
      {kFileTypeResourceGroup, kResultSuccess, {19, 20}},
      {kFileTypeAudioGroup, kResultSuccess, {23}},
      {kReadableImageTypeBase, kResultSuccess, {9, 12}},  // no codecs registered
      {kWritableImageTypeBase, kResultSuccess, {9}},
      {kFileTypeAllReadWriteImages, kResultBadParameter, {}},
      {kFileTypePsd, kResultBadParameter, {}},
  };
  // A new list for each case, so ids added by one case do not show up in the next.
  for (const Case& c : cases) {
    vCFTypeList list;
    EXPECT_EQ(list.AddType(c.id), c.result) << c.id;
    EXPECT_EQ(std::vector<int32_t>(list.typeIds.data, list.typeIds.data + list.typeIds.count), c.added) << c.id;
  }
}

TEST_F(CodecTypes, CodecGroupsAddTheirListThenTheBuiltInImages) {
  vCFTypeList list;
  ASSERT_EQ(list.AddType(kReadableImageTypeBase), kResultSuccess);
  ASSERT_EQ(list.AddType(kReadWriteImageTypeBase), kResultSuccess);
  // Each codec list comes before its built-in groups, in call order. The 9 appears twice: adding
  // does not remove duplicates, so each call adds its full set of rows.
  EXPECT_EQ(std::vector<int32_t>(list.typeIds.data, list.typeIds.data + list.typeIds.count),
            (std::vector<int32_t>{0x10000, 0x10001, 0x10002, 9, 12, 0x30000, 9}));
}

TEST(FileTypeList, AddTypesAppendsIdsThatAreNoGroupUpToTheClosingId) {
  vCFTypeList list;
  // The group ids 8 and 14 are replaced by their members while 6 and 25 go in as they are. 23
  // stands after the closing 26 and is not reached.
  EXPECT_EQ(list.AddTypes(kFileTypeAllEditableImages, kFileTypeImageGroup, kFileTypeTextGroup, kFileTypeUnknown,
                          kFileTypeLastIndex, kFileTypeWav),
            kResultSuccess);
  EXPECT_EQ(std::vector<int32_t>(list.typeIds.data, list.typeIds.data + list.typeIds.count),
            (std::vector<int32_t>{6, 9, 15, 16, 25}));
  vCFTypeList unclosed;
  // The template appends the closing 26 itself, so the walk over the ids still ends and adds just
  // the one row.
  EXPECT_EQ(unclosed.AddTypes(kFileTypeAllReadWriteImages), kResultSuccess);
  EXPECT_EQ(unclosed.typeIds.count, 1);
}

TEST(FileTypeList, FreshListOffersAllFiles) {
  vCFTypeList list;
  EXPECT_EQ(list.selectedType, 0);
  EXPECT_EQ(FilterText(list), Filter({u"All Files (*.*)", u"*.*"}));
  // With no custom entries and no type ids, the All Files row has number 0 + 0.
  EXPECT_EQ(list.FindRowOfType(0), 0);
  EXPECT_EQ(list.GetTypeAt(0), kFileTypeAllFiles);
  FileTypeEntry entry;
  // The All Files row has a type but no entry. Its code therefore comes from the table row of type
  // 1, checked next.
  EXPECT_EQ(list.GetEntryAt(0, entry), kResultHandled);
  EXPECT_EQ(list.GetTypeCodeAt(0), kUnsetTypeCode);
}

TEST(FileTypeList, RowOperationsAgreeOnTheNumbering) {
  vCFTypeList list;
  ASSERT_EQ(list.customEntries.Add(Entry(0x5001, u"Brush Preset (*.brs)", u".brs,.brx", FourCharCode("BRSH"))),
            kResultSuccess);
  ASSERT_EQ(list.AddTypes(kFileTypePsd, kFileTypeUnknown, kFileTypeLastIndex), kResultSuccess);
  // Rows: 0 custom, 1 PSD, 2 unknown type, 3 All Files.
  const int32_t types[] = {0x5001, kFileTypePsd, kFileTypeUnknown, kFileTypeAllFiles, kFileTypeAllFiles};
  for (int32_t row = 0; row < 5; ++row) EXPECT_EQ(list.GetTypeAt(row), types[row]) << row;
  EXPECT_EQ(list.GetTypeAt(-1), 0);

  EXPECT_EQ(list.FindRowOfType(0x5001), 0);
  EXPECT_EQ(list.FindRowOfType(kFileTypePsd), 1);
  EXPECT_EQ(list.FindRowOfType(kFileTypeAllFiles), 3);
  // 0 and -1 both stand for "no particular type" and lead to the All Files row, while a real type
  // that is not in the list gives -1.
  EXPECT_EQ(list.FindRowOfType(-1), 3);
  EXPECT_EQ(list.FindRowOfType(kFileTypePainting), -1);
  // The flag decides only whether the row is written to the filter text; the number stays 1 custom
  // entry + 2 type ids = 3.
  list.includeAllFiles = 0;
  EXPECT_EQ(list.FindRowOfType(0), 3);

  vCString out;
  // The same string is reused for all calls, so each must replace what the one before left. The
  // empty results below follow ".psd" and would show a string that was not cleared.
  EXPECT_EQ(Text(list.GetExtensionAt(out, 0, 0)), u".brs,.brx");
  EXPECT_EQ(Text(list.GetExtensionAt(out, 0, 1)), u"brs");
  EXPECT_EQ(Text(list.GetExtensionAt(out, 1, 1)), u"psd");
  EXPECT_EQ(Text(list.GetExtensionAt(out, 1, 0)), u".psd");
  EXPECT_EQ(Text(list.GetExtensionAt(out, 3, 0)), u"");
  EXPECT_EQ(Text(list.GetExtensionAt(out, -1, 0)), u"");

  FileTypeEntry entry;
  ASSERT_EQ(list.GetEntryAt(0, entry), kResultSuccess);
  EXPECT_EQ(entry.id, 0x5001);
  ASSERT_EQ(list.GetEntryAt(2, entry), kResultSuccess);  // 25 is accepted here
  EXPECT_EQ(Text(entry.description), u"Unknown File Type.");
  EXPECT_EQ(list.GetEntryAt(3, entry), kResultHandled);
  EXPECT_EQ(list.GetEntryAt(-1, entry), kResultHandled);

  EXPECT_EQ(list.GetTypeCodeAt(0), FourCharCode("BRSH"));
  EXPECT_EQ(list.GetTypeCodeAt(1), FourCharCode("8BPS"));
  EXPECT_EQ(list.GetTypeCodeAt(2), kUnsetTypeCode);
  EXPECT_EQ(list.GetTypeCodeAt(3), kUnsetTypeCode);  // the All Files row's type
  // A negative row has type 0, which lies outside 1..25, so there is no table code to fall back
  // on.
  EXPECT_EQ(list.GetTypeCodeAt(-1), 0u);
}

TEST(FileTypeList, ExtensionsAndFormatNamesOfTypes) {
  vCFTypeList list;
  ASSERT_EQ(list.customEntries.Add(Entry(0x5001, u"Brush Preset", u".brs")), kResultSuccess);
  // Reuses a built-in id to show which source wins: for 1..24 the table is asked before the custom
  // entries, both for extensions and for format names.
  ASSERT_EQ(list.customEntries.Add(Entry(kFileTypePsd, u"Custom PSD", u".custom")), kResultSuccess);
  vCString out;
  EXPECT_EQ(Text(list.GetExtensionsOfType(out, kFileTypeText)), u".txt");
  EXPECT_EQ(Text(list.GetExtensionsOfType(out, kFileTypePsd)), u".psd");  // the table before the custom entry
  EXPECT_EQ(Text(list.GetExtensionsOfType(out, 0x5001)), u".brs");
  EXPECT_EQ(Text(list.GetExtensionsOfType(out, kFileTypeUnknown)), u"");
  // An id that neither the table nor the custom entries know empties the output, which held text
  // from earlier calls.
  EXPECT_EQ(Text(list.GetExtensionsOfType(out, 0x5002)), u"");

  EXPECT_EQ(Text(list.GetFormatNameOfType(out, kFileTypePsd)), u"psd");
  // 0x5001 lies in 25..0xFFFF, the range whose names come from the custom entries.
  EXPECT_EQ(Text(list.GetFormatNameOfType(out, 0x5001)), u"brush preset");
  EXPECT_EQ(Text(list.GetFormatNameOfType(out, 0)), u"");
  EXPECT_EQ(Text(list.GetFormatNameOfType(out, 0x10000)), u"");  // no codecs
}

TEST_F(CodecTypes, ExtensionTestsAndAlphaFormats) {
  vCFTypeList list;
  ASSERT_EQ(list.customEntries.Add(Entry(0x5001, u"Bitmap", u".bmp")), kResultSuccess);
  EXPECT_TRUE(list.TypeHasExtension(kFileTypePsd, u" .PSD "));
  EXPECT_TRUE(list.TypeHasExtension(kFileTypePsd, u"psd"));
  // Extensions are compared whole, so a beginning of one does not count.
  EXPECT_FALSE(list.TypeHasExtension(kFileTypePsd, u"ps"));
  // The last of the JPEG entry's four patterns, so the search has to go through the complete list.
  EXPECT_TRUE(list.TypeHasExtension(0x10001, u"jfif"));
  EXPECT_TRUE(list.IsAlphaFormat(kFileTypePsd));
  EXPECT_TRUE(list.IsAlphaFormat(0x20000));
  EXPECT_TRUE(list.IsAlphaFormat(0x10002));
  // The answer depends on the type's extensions alone: ".bmp" is not among AlphaFormatExtensions,
  // and neither is any JPEG pattern, whereas PSD, PNG and TIFF each have one.
  EXPECT_FALSE(list.IsAlphaFormat(0x5001));
  EXPECT_FALSE(list.IsAlphaFormat(0x10001));
}

TEST_F(CodecTypes, CodecRowsInTheList) {
  vCFTypeList list;
  // 0x10009 is no group, so it is appended without a check against the codec list. It keeps its
  // row, and the row calls report that it has no entry (index 9, count 3).
  ASSERT_EQ(list.AddTypes(0x10001, 0x10009, kFileTypeLastIndex), kResultSuccess);
  vCString out;
  EXPECT_EQ(Text(list.GetExtensionAt(out, 0, 1)), u"jpg");
  EXPECT_EQ(Text(list.GetExtensionAt(out, 1, 0)), u"");  // past the list's count
  FileTypeEntry entry;
  EXPECT_EQ(list.GetEntryAt(1, entry), kResultHandled);
  // The entry is found and its code is 0, as for all codec entries; this is a result and not the
  // fallback.
  EXPECT_EQ(list.GetTypeCodeAt(0), 0u);
  EXPECT_EQ(Text(list.GetFormatNameOfType(out, 0x10001)), u"jpeg");
}

TEST_F(CodecTypes, SelectTypeByNameTriesTypeIdsThenCustomEntries) {
  vCFTypeList list;
  ASSERT_EQ(list.customEntries.Add(Entry(0x5001, u"Brush Preset Image", u".brs")), kResultSuccess);
  // 0x20000 is a list base and expands to 0x20000, 0x20001 and 9 before the other two ids are
  // appended. The doubled ids do no harm here, since the first match is taken.
  ASSERT_EQ(list.AddTypes(0x20000, 0x20001, kFileTypePsd, kFileTypeLastIndex), kResultSuccess);
  EXPECT_EQ(list.SelectTypeByName(u"JPG"), kResultSuccess);
  EXPECT_EQ(list.selectedType, 0x20001);
  EXPECT_EQ(list.SelectTypeByName(u"Photoshop"), kResultSuccess);
  EXPECT_EQ(list.selectedType, kFileTypePsd);
  // No type id has this name, so the custom entry is tried; its description "Brush Preset Image"
  // is cut before "Image" and then matches.
  EXPECT_EQ(list.SelectTypeByName(u"brush preset"), kResultSuccess);
  EXPECT_EQ(list.selectedType, 0x5001);
  // A name without a match still returns success, so a caller can tell only from selectedType,
  // which keeps the earlier choice.
  EXPECT_EQ(list.SelectTypeByName(u"gif"), kResultSuccess);
  EXPECT_EQ(list.selectedType, 0x5001);
}

TEST(FileTypeList, FilterTextOfBuiltInAndCustomRows) {
  vCFTypeList list;
  ASSERT_EQ(list.AddTypes(kFileTypePsd, kFileTypePainting, kFileTypeLastIndex), kResultSuccess);
  EXPECT_EQ(FilterText(list), Filter({u"Photoshop PSD (*.psd)", u"*.psd", u"Tintora Painting (*.ptg)", u"*.ptg",
                                      u"All Files (*.*)", u"*.*"}));

  vCFTypeList custom;
  // The ',' after the last extension adds no empty pattern, and an entry without extensions, like
  // the next one, gets the pattern "*". Custom labels are written as given, without patterns
  // added.
  ASSERT_EQ(custom.customEntries.Add(Entry(0x5001, u"Brushes", u".brs,.brx,")), kResultSuccess);
  ASSERT_EQ(custom.customEntries.Add(Entry(0x5002, u"Anything", u"")), kResultSuccess);
  ASSERT_EQ(custom.AddTypes(kFileTypeAllReadableImages, kFileTypeAllWritableImages, kFileTypeLastIndex),
            kResultSuccess);
  custom.includeAllFiles = 0;
  EXPECT_EQ(FilterText(custom),
            Filter({u"Brushes", u"*.brs;*.brx", u"Anything", u"*", u"All Image Files. (;*.ptg;*.psd)", u";*.ptg;*.psd",
                    u"All Image Files. (;*.psd)", u";*.psd"}));
}

TEST_F(CodecTypes, FilterTextOfCodecAndCombinedRows) {
  vCFTypeList list;
  // 0x20000 is the writable group: both writable codecs, then PSD.
  ASSERT_EQ(list.AddTypes(kFileTypeAllEditableImages, 0x10002, 0x20000, kFileTypeLastIndex), kResultSuccess);
  // Codec patterns are written in lower case and repeated in brackets after the label. JPEG is the
  // only read-write codec, so it alone opens the combined row.
  EXPECT_EQ(FilterText(list),
            Filter({u"All Image Files. (*.jpg;*.jpeg;*.jpe;*.jfif;*.ptg;*.psd)",
                    u"*.jpg;*.jpeg;*.jpe;*.jfif;*.ptg;*.psd", u"TIFF Image (*.tif;*.tiff)", u"*.tif;*.tiff",
                    u"PNG Image (*.png)", u"**.png", u"JPEG Image (*.jpg;*.jpeg;*.jpe;*.jfif)",
                    u"*.jpg;*.jpeg;*.jpe;*.jfif", u"Photoshop PSD (*.psd)", u"*.psd", u"All Files (*.*)", u"*.*"}));
  vCFTypeList readable;
  // The combined readable row takes the patterns of all three readable codecs in list order, then
  // painting files and PSD.
  ASSERT_EQ(readable.AddTypes(kFileTypeAllReadableImages, kFileTypeLastIndex), kResultSuccess);
  readable.includeAllFiles = 0;
  EXPECT_EQ(FilterText(readable),
            Filter({u"All Image Files. (*.bmp;*.dib;*.rle;*.jpg;*.jpeg;*.jpe;*.jfif;*.tif;*.tiff;*.ptg;*.psd)",
                    u"*.bmp;*.dib;*.rle;*.jpg;*.jpeg;*.jpe;*.jfif;*.tif;*.tiff;*.ptg;*.psd"}));
}

TEST(FileTypeList, FilterTextNeverPassesTheBuffer) {
  vCFTypeList list;
  ASSERT_EQ(list.AddTypes(kFileTypePsd, kFileTypePainting, kFileTypeLastIndex), kResultSuccess);
  // The zeros are appended as single characters, since a literal would be cut at the first one.
  const std::u16string psd_row = std::u16string(u"Photoshop PSD (*.psd)") + u'\0' + u"*.psd" + u'\0';
  // Room for the first row and the closing 0 only: later rows are left off.
  const int32_t capacity = static_cast<int32_t>(psd_row.size()) + 1;
  // The label has 21 characters and the pattern 5, so with their zeros the row takes 28 and the
  // capacity is 29. The four extra characters lie beyond what the call is told about and must stay
  // '#'.
  std::u16string buffer(static_cast<size_t>(capacity) + 4, u'#');
  list.BuildFilterString(buffer.data(), capacity);
  EXPECT_EQ(buffer, psd_row + u'\0' + u"####");

  std::u16string tiny(4, u'#');
  // No row fits into two characters, yet the buffer must still hold a properly ended, empty filter
  // text: two zeros and nothing after them.
  list.BuildFilterString(tiny.data(), 2);
  EXPECT_EQ(tiny, std::u16string(2, u'\0') + u"##");
  // Neither a capacity of 0 nor a null buffer leaves room for even the closing 0, so both calls
  // must return without writing.
  list.BuildFilterString(tiny.data(), 0);
  list.BuildFilterString(nullptr, 4096);
}

}  // namespace
