/*
 * Checks the string table against string files that the tests compose record by record in memory
 * streams, plus one stored fixture, sample.vsf. PutRecord lays down the bytes, a table loads them,
 * and the assertions compare ids in load order, names, texts and result codes. DiskLikeStream
 * stands in where a look-up needs the disk stream's line reading. Two tests change process-wide
 * state, the program folder and the global table, and put it back before they end, because other
 * tests rely on finding neither set.
 */
#include "framework/core/string_table.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/core/mem_file.h"
#include "framework/core/text_lines.h"
#include "platform/native_path.h"
#include "platform/program_folder.h"
#include "platform/testing/temp_folder.h"

namespace {

std::string Narrow(const vCString& s) {
  std::string out;
  for (int32_t i = 0; i < s.GetLength(); ++i) out += s[i] < 0x80 ? static_cast<char>(s[i]) : '?';
  return out;
}

bool IsError(const vCString& s) { return s == kStringTableErrorText; }

// A failing ASSERT leaves only this helper, not the test that called it; the same holds for
// PutRecord and LoadFixture. The byte count is twice the number of units.
void PutUnits(vCMemFile& s, const std::u16string& units) {
  if (!units.empty()) {
    ASSERT_EQ(s.WriteRaw(units.data(), static_cast<int32_t>(2 * units.size())), kResultSuccess);
  }
}

// One record as the resource tool writes it: id, an ignored word, then the
// name and the text, each ended by CR LF.
void PutRecord(vCMemFile& s, uint32_t id, const std::u16string& name, const std::u16string& text) {
  ASSERT_EQ(s.WriteUInt32(id), kResultSuccess);
  // Not zero, so that a loader which used this word instead of skipping it would show in the
  // results.
  ASSERT_EQ(s.WriteUInt32(0xDEADBEEF), kResultSuccess);
  PutUnits(s, name + u"\r\n");
  PutUnits(s, text + u"\r\n");
}

// Copies the fixture's bytes unchanged, which is why the file is opened in binary mode: its mixed
// line ends are part of what is tested. The rewind is needed because writing leaves the stream at
// the end of the data.
void LoadFixture(vCMemFile& s, const char* name) {
  std::ifstream in(std::string(TINTORA_TESTDATA_DIR) + "/string_files/" + name, std::ios::binary);
  ASSERT_TRUE(in.good()) << name;
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(s.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size())), kResultSuccess);
  ASSERT_EQ(s.Rewind(), kResultSuccess);
}

// Where the disk file stream differs for string files: its ReadString is the
// paired line reader (a memory stream's reads up to a NUL).
class DiskLikeStream : public vCMemFile {
 public:
  // Code that asks GetKind now takes this memory stream for a disk file.
  DiskLikeStream() { kind_ = kStreamDiskFile; }
  ResultCode ReadString(vCString& out) override {
    // Reading at the end has to fail rather than give an empty line, so that a walk over the
    // records can stop.
    if (IsAtEnd() != 0) return kResultFileReadWriteError;
    return ReadPairedLine16(*this, out);
  }
};

// Keeps the load order, so a comparison checks the position of each entry as well as its presence.
std::vector<uint32_t> Ids(const vCStringTable& t) {
  std::vector<uint32_t> ids;
  for (int32_t i = 0; i < t.GetCount(); ++i) ids.push_back(t.GetIdAt(i));
  return ids;
}

TEST(StringTableTest, LoadsAStringFileWithEveryLineEnd) {
  vCMemFile file;
  LoadFixture(file, "sample.vsf");
  vCStringTable* table = vCStringTable::Create(&file, 1);
  ASSERT_NE(table, nullptr);
  // The last id has its top bit set, which shows that ids are handled as unsigned.
  EXPECT_EQ(Ids(*table), (std::vector<uint32_t>{100, 101, 102, 0x80000001u}));  // the short tail is ignored

  vCString out;
  EXPECT_EQ(Narrow(table->GetString(out, 100, 0)), "English");
  EXPECT_EQ(Narrow(table->GetString(out, 101, 0)), "File");
  EXPECT_EQ(Narrow(table->GetString(out, 101, 2)), "Save");
  EXPECT_TRUE(IsError(table->GetString(out, 102, 0)));  // an empty text has no part 0
  EXPECT_TRUE(table->GetTextAt(2).IsEmpty());
  EXPECT_TRUE(table->GetString(out, 0x80000001u, 0) == u"\u20AC5");
  EXPECT_TRUE(table->GetNameAt(3) == u"Gr\u00FC\u00DFe");
  EXPECT_TRUE(table->GetNameAt(0) == u"TN3_StringFileLanguage");
  EXPECT_TRUE(table->GetNameAt(2) == u"Blank");

  EXPECT_EQ(Narrow(table->GetStringByName(out, vCString(u"MenuFile"), 1)), "Open");
  EXPECT_EQ(Narrow(table->GetTextByName(out, vCString(u"MenuFile"))), "File|Open|Save");
  // The whole text of an empty entry is an empty string, while asking the same entry for part 0
  // gives the error text.
  EXPECT_TRUE(table->GetTextByName(out, vCString(u"Blank")).IsEmpty());
  EXPECT_TRUE(IsError(table->GetStringByName(out, vCString(u"menufile"), 0)));  // names compare exactly
  EXPECT_TRUE(IsError(table->GetTextByName(out, vCString(u"Missing"))));
  EXPECT_TRUE(IsError(table->GetString(out, 999, 0)));
  // Bit 0 is set because Create allocated the table; the pointer must not be used after this.
  table->destroy(1);
}

TEST(StringTableTest, PartsAreSelectedBetweenBars) {
  struct Case {
    const char16_t* text;
    int32_t part;
    const char16_t* expected;  // null: the error text
  };
  // A part exists only when its start lies before the end of the text. In "a||c" part 1 starts on
  // the second bar, so it is there but empty; in "a|" part 1 starts at the very end, so it is an
  // error, and so is part 0 of an empty text.
  const Case cases[] = {
      {u"whole text", 0, u"whole text"},
      {u"a|b", 0, u"a"},
      {u"a|b", 1, u"b"},
      {u"a|", 1, nullptr},
      {u"a|b", 2, nullptr},
      {u"a||c", 1, u""},
      {u"a||c", 2, u"c"},
      {u"|b", 0, u""},
      {u"", 0, nullptr},
  };
  vCMemFile file;
  uint32_t id = 1;
  // Every record has the same name. That causes no clash because the table below keeps no names
  // and matches by id alone.
  for (const Case& c : cases) PutRecord(file, id++, u"n", c.text);
  vCStringTable table;
  ASSERT_EQ(table.LoadFromStream(&file, 0), kResultSuccess);
  ASSERT_EQ(table.GetCount(), static_cast<int32_t>(std::size(cases)));
  id = 1;
  for (const Case& c : cases) {
    // Filled beforehand, so a look-up that left its output untouched would be caught.
    vCString out(u"stale");
    table.GetString(out, id++, c.part);
    if (c.expected == nullptr) {
      EXPECT_TRUE(IsError(out)) << Narrow(vCString(c.text)) << " part " << c.part;
    } else {
      EXPECT_TRUE(out == c.expected) << Narrow(vCString(c.text)) << " part " << c.part << ": " << Narrow(out);
    }
  }
}

TEST(StringTableTest, ReplacingDecidesWhichDuplicateWins) {
  vCMemFile first;
  PutRecord(first, 1, u"one", u"first one");
  PutRecord(first, 2, u"two", u"two");
  vCMemFile again;
  PutRecord(again, 1, u"uno", u"second one");

  vCString out;
  vCStringTable kept;
  ASSERT_EQ(kept.LoadFromStream(&first, 1), kResultSuccess);
  // With replace 0 the record for id 1 is skipped. The differing names "one" and "uno" play no
  // role, as this table keeps none.
  ASSERT_EQ(kept.LoadFromStream(&again, 0), kResultSuccess);
  EXPECT_EQ(Ids(kept), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(Narrow(kept.GetString(out, 1, 0)), "first one");

  vCStringTable replaced;
  // The stream stands at its end after the first load; loading it again works without a rewind
  // because the loader goes back to the start itself.
  ASSERT_EQ(replaced.LoadFromStream(&first, 1), kResultSuccess);
  ASSERT_EQ(replaced.LoadFromStream(&again, 1), kResultSuccess);
  EXPECT_EQ(Ids(replaced), (std::vector<uint32_t>{2, 1}));  // the newer record moves to the end
  EXPECT_EQ(Narrow(replaced.GetString(out, 1, 0)), "second one");

  // Within one file as well.
  vCMemFile twice;
  PutRecord(twice, 5, u"a", u"old");
  PutRecord(twice, 5, u"b", u"new");
  vCStringTable one;
  // The second record finds the first one already in the table, removes it and takes its place, so
  // one entry is left.
  ASSERT_EQ(one.LoadFromStream(&twice, 1), kResultSuccess);
  EXPECT_EQ(one.GetCount(), 1);
  EXPECT_EQ(Narrow(one.GetString(out, 5, 0)), "new");
}

TEST(StringTableTest, TablesThatKeepNamesMatchRecordsByName) {
  vCMemFile base;
  PutRecord(base, 1, u"Greeting", u"Hello");
  PutRecord(base, 2, u"", u"nameless");
  PutRecord(base, 3, u"Farewell", u"Bye");
  vCMemFile overrides;
  PutRecord(overrides, 40, u"Greeting", u"Hi");  // another id, the same name

  vCStringTable* table = vCStringTable::Create(&base, 1);
  ASSERT_NE(table, nullptr);
  vCString out;
  // Id 40 is new, but the name is taken by entry 1, and that alone is enough for the record to be
  // skipped.
  ASSERT_EQ(table->LoadFromStream(&overrides, 0), kResultSuccess);
  EXPECT_EQ(Ids(*table), (std::vector<uint32_t>{1, 2, 3}));
  ASSERT_EQ(table->LoadFromStream(&overrides, 1), kResultSuccess);
  // Entry 1 was removed for its name and the new record appended, hence 40 at the end and id 1
  // gone.
  EXPECT_EQ(Ids(*table), (std::vector<uint32_t>{2, 3, 40}));
  EXPECT_EQ(Narrow(table->GetStringByName(out, vCString(u"Greeting"), 0)), "Hi");
  EXPECT_TRUE(IsError(table->GetString(out, 1, 0)));
  EXPECT_EQ(Narrow(table->GetStringByName(out, vCString(), 0)), "nameless");  // an empty name matches an empty one

  // A record whose id is one entry's and whose name another's replaces both:
  // its id and its name answer with it.
  vCMemFile crossing;
  // Id 3 belongs to "Farewell" and the name "Greeting" now belongs to id 40, so this record
  // collides with two entries at once.
  PutRecord(crossing, 3, u"Greeting", u"Both");
  ASSERT_EQ(table->LoadFromStream(&crossing, 0), kResultSuccess);
  EXPECT_EQ(Ids(*table), (std::vector<uint32_t>{2, 3, 40}));
  ASSERT_EQ(table->LoadFromStream(&crossing, 1), kResultSuccess);
  // Entries 3 and 40 both went, leaving 2, and the new record with id 3 was appended.
  EXPECT_EQ(Ids(*table), (std::vector<uint32_t>{2, 3}));
  EXPECT_EQ(Narrow(table->GetString(out, 3, 0)), "Both");
  EXPECT_EQ(Narrow(table->GetStringByName(out, vCString(u"Greeting"), 0)), "Both");
  // The name went together with the entry that held id 3.
  EXPECT_TRUE(IsError(table->GetStringByName(out, vCString(u"Farewell"), 0)));

  // Reloading keeps the three arrays in step.
  ASSERT_EQ(table->Reload(&overrides), kResultSuccess);
  EXPECT_EQ(Ids(*table), (std::vector<uint32_t>{40}));
  EXPECT_TRUE(table->GetNameAt(0) == u"Greeting");
  EXPECT_TRUE(table->GetTextAt(0) == u"Hi");
  table->destroy(1);

  // A table without names matches by id only and cannot be asked by name.
  vCStringTable plain;
  ASSERT_EQ(plain.LoadFromStream(&base, 1), kResultSuccess);
  ASSERT_EQ(plain.LoadFromStream(&overrides, 1), kResultSuccess);
  // Ids 1 and 40 both came with the name "Greeting" and stand side by side, because without names
  // only equal ids collide.
  EXPECT_EQ(Ids(plain), (std::vector<uint32_t>{1, 2, 3, 40}));
  EXPECT_TRUE(IsError(plain.GetStringByName(out, vCString(u"Greeting"), 0)));
  EXPECT_TRUE(IsError(plain.GetTextByName(out, vCString(u"Greeting"))));
}

TEST(StringTableTest, ShortAndCutFilesKeepWhatWasRead) {
  vCString out;
  // Both sides of "nothing to read": no data at all, and exactly 8 bytes, which is still not more
  // than 8 and so does not start a record.
  for (int32_t size : {0, 8}) {
    vCMemFile file;
    for (int32_t i = 0; i < size; ++i) ASSERT_EQ(file.WriteUInt8(0x41), kResultSuccess);
    vCStringTable table;
    EXPECT_EQ(table.LoadFromStream(&file, 1), kResultSuccess) << size;
    EXPECT_EQ(table.GetCount(), 0) << size;
  }

  // The third record stops after its name.
  vCMemFile cut;
  PutRecord(cut, 1, u"a", u"one");
  PutRecord(cut, 2, u"b", u"two");
  ASSERT_EQ(cut.WriteUInt32(3), kResultSuccess);
  ASSERT_EQ(cut.WriteUInt32(0), kResultSuccess);
  PutUnits(cut, u"c\r\n");
  vCStringTable table;
  // The cut record has 14 bytes, 8 of header and 6 of name, so the loader begins it and then fails
  // on the missing text. The two complete records stay.
  EXPECT_EQ(table.LoadFromStream(&cut, 1), kResultFileReadWriteError);
  EXPECT_EQ(Ids(table), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(Narrow(table.GetString(out, 2, 0)), "two");
  // Create answers the same failure with null instead of handing out a partly filled table.
  EXPECT_EQ(vCStringTable::Create(&cut, 0), nullptr);

  // The loader reads the stream from its start, wherever it stands.
  vCMemFile moved;
  PutRecord(moved, 9, u"n", u"nine");
  vCStringTable from_start;
  EXPECT_EQ(from_start.LoadFromStream(&moved, 1), kResultSuccess);
  EXPECT_EQ(from_start.GetCount(), 1);
}

TEST(StringTableTest, MissingStreamsAndIdsAreRefused) {
  vCStringTable table;
  EXPECT_EQ(table.LoadFromStream(nullptr, 1), kResultBadParameter);
  CMemBlock no_data;
  // A stream object without storage behind it has to be refused just like a null pointer.
  vCMemFile without_storage(&no_data);
  EXPECT_EQ(table.LoadFromStream(&without_storage, 1), kResultBadParameter);
  EXPECT_EQ(vCStringTable::Create(nullptr, 1), nullptr);

  vCMemFile file;
  PutRecord(file, 7, u"n", u"seven");
  ASSERT_EQ(table.LoadFromStream(&file, 1), kResultSuccess);
  vCString out;
  EXPECT_EQ(table.SetString(7, vCString(u"sieben|7")), kResultSuccess);
  // The new text is split at its bars like a loaded one, so part 1 of "sieben|7" is "7".
  EXPECT_EQ(Narrow(table.GetString(out, 7, 1)), "7");
  // An unknown id is refused and adds no entry, as the count below confirms.
  EXPECT_EQ(table.SetString(8, vCString(u"eight")), kResultBadParameter);
  EXPECT_EQ(table.GetCount(), 1);

  EXPECT_EQ(table.Clear(), kResultSuccess);
  EXPECT_TRUE(IsError(table.GetString(out, 7, 0)));
  // With replace 0, id 7 is accepted only because Clear removed the old entry; getting "seven"
  // back shows that nothing of "sieben" remained.
  ASSERT_EQ(table.LoadFromStream(&file, 0), kResultSuccess);  // still usable
  EXPECT_EQ(Narrow(table.GetString(out, 7, 0)), "seven");
}

TEST(StringTableTest, LookUpInStreamReadsRecordsUntilTheName) {
  DiskLikeStream file;
  LoadFixture(file, "sample.vsf");
  vCString out;
  struct Case {
    const char16_t* name;
    int32_t part;
    const char16_t* expected;  // null: the error text
  };
  // Covers a hit on the first, a middle and the last record, a name that is found but has only
  // parts 0 to 2, and a name that is missing, which makes the search run through the whole file.
  const Case cases[] = {
      {u"TN3_StringFileLanguage", 0, u"English"},
      {u"MenuFile", 1, u"Open"},
      {u"Gr\u00FC\u00DFe", 1, u"x"},  // the last record
      {u"MenuFile", 3, nullptr},
      {u"TN3_LanguageChangeNotification", 0, nullptr},
  };
  for (const Case& c : cases) {
    // Position 20 lies inside the first record, where reading on would take name bytes for a
    // header.
    ASSERT_EQ(file.Seek(20), kResultSuccess);  // the look-up starts from the beginning anyway
    vCStringTable::LookUpInStream(out, &file, vCString(c.name), c.part);
    if (c.expected == nullptr) {
      EXPECT_TRUE(IsError(out)) << Narrow(vCString(c.name));
    } else {
      EXPECT_TRUE(out == c.expected) << Narrow(vCString(c.name)) << ": " << Narrow(out);
    }
  }

  DiskLikeStream empty;
  EXPECT_TRUE(IsError(vCStringTable::LookUpInStream(out, &empty, vCString(u"x"), 0)));
  EXPECT_TRUE(IsError(vCStringTable::LookUpInStream(out, nullptr, vCString(u"x"), 0)));
  DiskLikeStream cut;
  ASSERT_EQ(cut.WriteUInt32(1), kResultSuccess);
  ASSERT_EQ(cut.WriteUInt32(0), kResultSuccess);
  PutUnits(cut, u"name\r\n");
  // The name matches here, but its text cannot be read, and that too must end in the error text.
  EXPECT_TRUE(IsError(vCStringTable::LookUpInStream(out, &cut, vCString(u"name"), 0)));
}

// LoadFile opens the relative text inside a program folder of the test's own.
TEST(StringTableTest, LoadFileReadsFromTheProgramFolderAndPassesOpenFailuresOn) {
  namespace fs = std::filesystem;
  const tintora_test::TempFolder temp("strings");
  ASSERT_FALSE(temp.root().empty());
  const fs::path& root = temp.root();
  fs::create_directories(root / "Resources");
  vCMemFile records;
  PutRecord(records, 1, u"v", u"1.0|beta");
  {
    // The inner block closes the file before LoadFile opens it, so all bytes are on disk by then.
    std::ofstream out(root / "Resources" / "version.vsf", std::ios::binary);
    out.write(reinterpret_cast<const char*>(records.GetBlock()->data), static_cast<std::streamsize>(records.GetLength()));
  }
  // This setting outlives the test. Only EXPECT checks follow, which do not leave the function, so
  // the reset at the end is reached even when one fails.
  plat::SetProgramFolderForTesting(temp.Path("").c_str());

  vCStringTable table;
  EXPECT_EQ(table.LoadFile(vCString(u"Resources:version.vsf"), 1), kResultSuccess);
  vCString out;
  EXPECT_EQ(Narrow(table.GetString(out, 1, 1)), "beta");
  // The Languages folder was never created, so the open fails; the next line shows that the
  // entries loaded before are untouched.
  EXPECT_EQ(table.LoadFile(vCString(u"Resources:Languages:ImmutableStrings.vsf"), 0), kResultFileOpenError);
  EXPECT_EQ(Narrow(table.GetString(out, 1, 0)), "1.0");

  plat::SetProgramFolderForTesting(nullptr);
}

TEST(StringTableTest, ResourceStringsComeFromTheGlobalTable) {
  vCString out;
  // Fails if an earlier test left a global table behind.
  ASSERT_EQ(GetGlobalStringTable(), nullptr);
  EXPECT_TRUE(IsError(GetResourceString(out, 100, 0)));

  vCMemFile file;
  LoadFixture(file, "sample.vsf");
  vCStringTable table;
  ASSERT_EQ(table.LoadFromStream(&file, 0), kResultSuccess);
  SetGlobalStringTable(&table);
  EXPECT_EQ(Narrow(GetResourceString(out, 101, 1)), "Open");
  EXPECT_TRUE(IsError(GetResourceString(out, 5, 0)));
  // The global pointer refers to a local table, so it must be cleared before that table goes out
  // of scope.
  SetGlobalStringTable(nullptr);
  EXPECT_TRUE(IsError(GetResourceString(out, 101, 1)));
}

}  // namespace
