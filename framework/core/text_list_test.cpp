/*
 * Checks how text lists and text resources are loaded, shared and edited, using resource files
 * built in memory. The loading tests write entries with a ResourceFileBuilder into a vCMemFile,
 * load from it and compare texts, values and result codes; the fixture turns the message boxes
 * shown so far into a list of error details. The application's resource files and pools are global
 * state, so a test that sets them relies on TearDown, or on its own last line, to clear them. The
 * editing test works on a list without any file.
 */
#include "framework/core/text_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/mem_file.h"
#include "framework/core/string_table.h"
#include "framework/core/resource_pool.h"
#include "framework/core/resource_test_support.h"
#include "platform/dialogs.h"

namespace {

using test_resources::I32;
using test_resources::Name16;
using test_resources::ResourceFileBuilder;
using test_resources::U32;
using test_resources::Utf16;

// Takes the length from GetLength and not from a terminator, so a comparison also catches a wrong
// stored length.
std::u16string Str(const vCString& s) { return std::u16string(s.c_str(), static_cast<size_t>(s.GetLength())); }

// Reads through GetTextCopy because GetText would move the list's current index.
std::u16string TextOf(const CTextList& list, int32_t index) {
  vCString out;
  list.GetTextCopy(out, index);
  return Str(out);
}

// A string file record: id, an ignored word, the key name and the text, each
// line ended by CR LF.
std::string StringRecord(uint32_t id, const std::u16string& text) {
  std::string out = U32(id) + U32(0);
  for (const std::u16string& line : {std::u16string(u"key"), text}) {
    for (char16_t u : line + u"\r\n") {
      // Low byte first: 'k' (0x006B) is stored as 6B 00.
      out.push_back(static_cast<char>(u & 0xFF));
      out.push_back(static_cast<char>(u >> 8));
    }
  }
  return out;
}

void Fill(vCMemFile& stream, const std::string& bytes) {
  stream.Reset();
  stream.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Writing leaves the position behind the last byte, while loading has to start at the first.
  stream.Rewind();
}

class TextListTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::HeadlessDialogs::Reset(); }
  void TearDown() override {
    // The locals of a test are destroyed before TearDown runs, so until here the globals may still
    // point at streams that are gone.
    SetAppResourceFiles({});
    SetAppResourcePools(nullptr);
    plat::HeadlessDialogs::Reset();
  }
  // The detail texts of the error reports shown so far.
  static std::vector<std::u16string> Reports() {
    std::vector<std::u16string> out;
    for (const plat::MessageBoxRecord& box : plat::HeadlessDialogs::MessageBoxes()) {
      const size_t line = box.text.find(u'\n');
      // A box without a line break still adds an empty string, so the number of reports stays
      // right.
      out.push_back(line == std::u16string::npos ? std::u16string() : box.text.substr(line + 1));
    }
    return out;
  }
};

// The data of a list of two entries in the form of each format version.
std::string ListData(int32_t version) {
  std::string data = U32(1) + I32(2);
  // A version 3 entry is a string id and the index of a piece of that string: 100 with 2 picks
  // "two" out of "zero|one|two", and 101 with 0 takes the undivided "Save". The id comes back as
  // the entry's value.
  if (version == 3) return data + I32(100) + I32(2) + I32(101) + I32(0);
  // Version 2 alone puts a 32-bit value behind each name; without one, GetValue is expected to
  // give -1.
  data += Name16(u"Open") + (version == 2 ? I32(10) : std::string());
  data += Name16(u"Close") + (version == 2 ? I32(20) : std::string());
  return data;
}

TEST_F(TextListTest, EntriesFollowTheFormatVersionOfTheIndex) {
  vCMemFile strings_file;
  Fill(strings_file, StringRecord(100, u"zero|one|two") + StringRecord(101, u"Save"));
  vCStringTable strings;
  ASSERT_EQ(strings.LoadFromStream(&strings_file, 1), kResultSuccess);

  struct Case {
    int32_t version;  // 0: no 'vers' entry
    std::vector<std::u16string> texts;
    std::vector<int32_t> values;
  };
  const Case cases[] = {
      {0, {u"Open", u"Close"}, {-1, -1}},
      {1, {u"Open", u"Close"}, {-1, -1}},
      {2, {u"Open", u"Close"}, {10, 20}},
      {3, {u"two", u"Save"}, {100, 101}},
      {-1, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    ResourceFileBuilder file;
    if (c.version != 0) file.Version(c.version);
    // Version -1 has no data form of its own. It gets the version 1 bytes, and the load is
    // expected to succeed with no entries.
    file.Entry(CTextList::kTypeTag, 7, u"Menu", ListData(c.version == -1 ? 1 : c.version));
    vCMemFile stream;
    file.WriteTo(stream);
    ResourceFileIndex index;
    ASSERT_EQ(index.Read(&stream), kResultSuccess);
    CTextList list;
    ASSERT_EQ(list.LoadById(7, &stream, &index, &strings), kResultSuccess);
    EXPECT_EQ(Str(list.GetName()), u"Menu");
    // Stops on a wrong count, since the loop below indexes texts and values by the list's own
    // count.
    ASSERT_EQ(list.GetCount(), static_cast<int32_t>(c.texts.size()));
    for (int32_t i = 0; i < list.GetCount(); ++i) {
      EXPECT_EQ(TextOf(list, i), c.texts[static_cast<size_t>(i)]);
      EXPECT_EQ(list.GetValue(i), c.values[static_cast<size_t>(i)]);
    }
  }
}

TEST_F(TextListTest, TheMainFileIsReadWithItsIndexAndOtherStreamsWithout) {
  ResourceFileBuilder file;
  file.Version(2);
  file.Entry(CTextList::kTypeTag, 7, u"Menu", ListData(2));
  vCMemFile main, copy;
  file.WriteTo(main);
  file.WriteTo(copy);
  ResourceFileIndex index;
  ASSERT_EQ(index.Read(&main), kResultSuccess);
  SetAppResourceFiles({&main, &index, nullptr, nullptr});

  CTextList from_main;
  // With null for both stream and index the load falls back on the pair set above; the value 20
  // shows that the index's version 2 was applied.
  ASSERT_EQ(from_main.LoadByName(u"Menu", nullptr, nullptr, nullptr), kResultSuccess);
  EXPECT_EQ(from_main.GetValue(1), 20);

  // Without an index the same bytes are read as version 1: no values (the
  // stored value 10 reads as the second, empty, string).
  CTextList from_copy;
  ASSERT_EQ(from_copy.LoadById(7, &copy, nullptr, nullptr), kResultSuccess);
  ASSERT_EQ(from_copy.GetCount(), 2);
  EXPECT_EQ(TextOf(from_copy, 0), u"Open");
  EXPECT_EQ(TextOf(from_copy, 1), u"");
  EXPECT_EQ(from_copy.GetValue(0), -1);
  EXPECT_EQ(from_copy.GetValue(1), -1);
}

TEST_F(TextListTest, ReadFailuresAreReportedOnlyForTheHeader) {
  struct Case {
    const char* what;
    std::string data;
    ResultCode result;
    const char16_t* report;  // null: nothing shown
    int32_t entries;
  };
  // Each case ends the data a step later: before the first word, before the count, and inside the
  // second of three names. The last one keeps the single entry already read and returns its error
  // without a box.
  const Case cases[] = {
      {"no exclusivity", "", kResultFileReadWriteError, u"Error reading exclusivity", 0},
      {"no count", U32(0), kResultFileReadWriteError, u"Error reading number of entries", 0},
      {"second entry cut", U32(0) + I32(3) + Name16(u"One") + std::string("T\0w", 3), kResultFileReadWriteError,
       nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Boxes left from the case before would otherwise count for this one too.
    plat::HeadlessDialogs::Reset();
    ResourceFileBuilder file;
    file.Entry(CTextList::kTypeTag, 1, u"L", c.data);
    vCMemFile stream;
    file.WriteTo(stream);
    CTextList list;
    EXPECT_EQ(list.LoadById(1, &stream, nullptr, nullptr), c.result);
    EXPECT_EQ(list.GetCount(), c.entries);
    if (c.report == nullptr) {
      EXPECT_TRUE(Reports().empty());
    } else {
      EXPECT_EQ(Reports(), std::vector<std::u16string>{c.report});
    }
  }
  // A list that is not there fails quietly; the creating helper deletes it.
  vCMemFile empty;
  EXPECT_EQ(CTextList::New(1, &empty, nullptr, nullptr), nullptr);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(TextListTest, SharedListsComeFromPoolZero) {
  ResourceFileBuilder file;
  file.Entry(CTextList::kTypeTag, 7, u"Menu", ListData(1));
  file.Entry(CTextList::kTypeTag, 8, u"Tools", ListData(1));
  vCMemFile stream;
  file.WriteTo(stream);

  // Without the application's pools a list cannot be shared.
  EXPECT_EQ(LoadTextList(7, &stream, nullptr, nullptr), nullptr);

  CResourcePoolSet pools;
  SetAppResourcePools(&pools);
  // Another class under the same id is not a text list.
  CText* text = new CText;
  // The CText takes id 7 before the list does, so a lookup by id alone would return an object of
  // the wrong class.
  text->SetResourceId(7);
  ASSERT_EQ(pools.GetPool(kResourcePoolLists)->Add(text), kResultSuccess);

  CTextList* first = LoadTextList(7, &stream, nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->IsPooled(), 1);
  EXPECT_EQ(LoadTextList(7, &stream, nullptr, nullptr), first);
  // No stream is passed and no application file is set, so this list can only come from the pool.
  EXPECT_EQ(LoadTextListByName(u"Menu", nullptr, nullptr, nullptr), first);
  CTextList* tools = LoadTextListByName(u"Tools", &stream, nullptr, nullptr);
  ASSERT_NE(tools, nullptr);
  EXPECT_NE(tools, first);
  EXPECT_EQ(LoadTextList(99, &stream, nullptr, nullptr), nullptr);
  // The CText, Menu and Tools; the failed load of id 99 leaves nothing behind.
  EXPECT_EQ(pools.GetPool(kResourcePoolLists)->GetCount(), 3);
  // Has to come before pools goes out of scope, or the global pointer would outlive it until
  // TearDown.
  SetAppResourcePools(nullptr);
}

TEST_F(TextListTest, EntriesAreEditedInStep) {
  CTextList list;
  EXPECT_EQ(list.RemoveEntry(0), kResultBadParameter);
  ASSERT_EQ(list.AddEntry(u"a", 1), kResultSuccess);
  ASSERT_EQ(list.AddEntry(u"b", 2), kResultSuccess);
  ASSERT_EQ(list.InsertEntry(0, u"first", 2), kResultSuccess);
  // Index 9 lies past the end of three entries, so the entry goes last.
  ASSERT_EQ(list.InsertEntry(9, u"last", 3), kResultSuccess);
  // first a b last, values 2 1 2 3
  EXPECT_EQ(list.FindValue(2), 2);  // the later of the two
  EXPECT_EQ(list.FindValue(7), -1);
  EXPECT_EQ(list.GetValue(4), -1);
  EXPECT_EQ(list.GetValue(-1), -1);

  vCString out(u"stale");
  list.GetText(out, 2);
  EXPECT_EQ(Str(out), u"b");
  EXPECT_EQ(list.GetCurrentIndex(), 2);
  // A bad index empties the output but leaves the current index at 2.
  list.GetText(out, -1);
  EXPECT_EQ(Str(out), u"");
  EXPECT_EQ(list.GetCurrentIndex(), 2);
  list.GetTextCopy(out, 0);
  EXPECT_EQ(Str(out), u"first");
  EXPECT_EQ(list.GetCurrentIndex(), 2);

  // Text and value move together: removing "a" brings "b" and its 2 down to index 1.
  ASSERT_EQ(list.RemoveEntry(1), kResultSuccess);
  EXPECT_EQ(TextOf(list, 1), u"b");
  EXPECT_EQ(list.GetValue(1), 2);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(TextListTest, TextResourcesTakeTheWholeString) {
  ResourceFileBuilder file;
  file.Entry(CText::kTypeTag, 3, u"Greeting", Utf16(u"Two\nlines"));
  // One UTF-16 unit, then the data ends without a terminator. The explicit length 2 keeps the zero
  // byte in the string.
  file.Entry(CText::kTypeTag, 4, u"Cut", std::string("A\0", 2));
  vCMemFile stream;
  file.WriteTo(stream);

  CText text;
  ASSERT_EQ(text.LoadByName(u"Greeting", &stream, nullptr), kResultSuccess);
  EXPECT_EQ(Str(text.GetText()), u"Two\nlines");
  EXPECT_EQ(text.GetResourceId(), 3);
  EXPECT_EQ(text.LoadById(9, &stream, nullptr), kResultResourceNotFound);
  EXPECT_TRUE(Reports().empty());
  EXPECT_EQ(text.LoadById(4, &stream, nullptr), kResultFileReadWriteError);
  EXPECT_EQ(Reports(), std::vector<std::u16string>{u"Error reading CText string."});
}

}  // namespace
