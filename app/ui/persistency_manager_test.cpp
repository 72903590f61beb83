/*
 * These tests drive the settings store through real files under the test's own folder. A test
 * builds a run of chunks, either with the program's chunk writers or by hand where the sizes must
 * be wrong, puts it where the manager looks, and calls Initialise before reading records back. The
 * manager keeps the bytes after the first read, so a test that changes the file under the same
 * manager has to call ForgetLoadedFile. Return codes are checked together with the destination,
 * since a failed read must leave it alone.
 */
#include "app/ui/persistency_manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/app_core_test_support.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"

namespace {

// This must agree with the strings the fixture sets up: part 0 of text 100, "Build|2.0", gives
// "TintoraBuild.prs", and text 150167 gives the TintoraTest folder. If either differs, the manager
// finds no file and the reads answer kResultHandled.
constexpr char kSettings[] = "data/Vantrel Design/TintoraTest/TintoraBuild.prs";

// The bytes of a memory stream.
std::string Bytes(vCMemFile& stream) {
  // A stream that owns no block gives a null pointer, which becomes an empty string instead of
  // being read from.
  const uint8_t* data = stream.OwnedBlockData();
  return data != nullptr ? std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(stream.GetLength()))
                         : std::string();
}

// Builds one chunk byte by byte, lowest byte first, so that the size field can lie about the
// payload. INT64_MIN stands for "use the real length", which leaves other negative sizes such as
// -2 free to be claimed. Chunk(tag, "ab") gives 4 + 8 + 2 = 14 bytes.
std::string Chunk(uint32_t tag, const std::string& payload, int64_t claimed = INT64_MIN) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((tag >> (8 * i)) & 0xFF));
  const int64_t size = claimed != INT64_MIN ? claimed : static_cast<int64_t>(payload.size());
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((static_cast<uint64_t>(size) >> (8 * i)) & 0xFF));
  return out + payload;
}

class PersistencyManagerTest : public core_test::CoreFolderTest {
 protected:
  // The strings go in after the base class has set up and come out before it tears down, so they
  // never outlive the surroundings they were made in.
  void SetUp() override {
    CoreFolderTest::SetUp();
    strings_ = std::make_unique<ui_test::AppStrings>(
        std::vector<std::pair<uint32_t, std::u16string>>{{100, u"Build|2.0"}, {150167, u"TintoraTest"}});
  }
  void TearDown() override {
    strings_.reset();
    CoreFolderTest::TearDown();
  }
  // The settings file holding the chunks, and a manager that found it.
  void WriteSettings(const std::string& bytes) { Make(kSettings, bytes); }
  // Held by pointer so that a test can put another set of strings in its place, as the one without
  // a per-user folder does.
  std::unique_ptr<ui_test::AppStrings> strings_;
  CTN3PersistencyManager manager_;
};

TEST_F(PersistencyManagerTest, EachTagIsReadInItsOwnForm) {
  vCMemFile file;
  WriteChunkInt32(&file, 0xFF003021u, -7);
  WriteChunkUInt32(&file, 0xFF003F95u, 0x74726179u);
  // Too large for 32 bits, so a read that passed through a 32-bit value would give another number.
  WriteChunkInt64(&file, 0xFF003280u, -5000000000LL);
  // Blanks stand before the text and a blank and a tab after it; the expected result has lost both
  // ends but kept the backslash.
  WriteChunkString(&file, 0xFF004201u, vCString(u"  C:\\Work\\ \t"));
  WriteChunkUInt32Pair(&file, 0xFF003F86u, 1280, 1024);
  WriteChunkFloat(&file, 0xFF003F98u, 0.85f);
  WriteChunkBytes(&file, 0xFF004100u, "nested", 6);
  WriteChunkInt32(&file, 0xFF009999u, 1);  // a tag without a form
  WriteChunkInt32(&file, 0xFF003021u, 99);  // only the first of a tag counts
  WriteSettings(Bytes(file));
  ASSERT_EQ(manager_.Initialise(), kResultSuccess);
  ASSERT_EQ(manager_.HasSettingsFile(), 1);

  int32_t word = 0;
  EXPECT_EQ(manager_.ReadRecord(0xFF003021u, &word, 4), kResultSuccess);
  EXPECT_EQ(word, -7);
  uint32_t layout = 0;
  EXPECT_EQ(manager_.ReadRecord(0xFF003F95u, &layout, 4), kResultSuccess);
  EXPECT_EQ(layout, 0x74726179u);
  int64_t wide = 0;
  EXPECT_EQ(manager_.ReadRecord(0xFF003280u, &wide, 8), kResultSuccess);
  EXPECT_EQ(wide, -5000000000LL);
  vCString text;
  EXPECT_EQ(manager_.ReadTextRecord(0xFF004201u, text), kResultSuccess);
  EXPECT_EQ(std::u16string(text.c_str()), u"C:\\Work\\");
  uint32_t pair[2] = {0, 0};
  EXPECT_EQ(manager_.ReadRecord(0xFF003F86u, pair, 8), kResultSuccess);
  EXPECT_EQ(pair[0], 1280u);
  EXPECT_EQ(pair[1], 1024u);
  float fraction = 0.0f;
  EXPECT_EQ(manager_.ReadRecord(0xFF003F98u, &fraction, 4), kResultSuccess);
  EXPECT_EQ(fraction, 0.85f);
  vCMemFile nested;
  EXPECT_EQ(manager_.ReadRecord(0xFF004100u, &nested), kResultSuccess);
  EXPECT_EQ(Bytes(nested), "nested");
  EXPECT_EQ(nested.GetPosition(), 0);

  // Not read: another form, a tag without one, an absent record; the
  // destination keeps its value.
  word = 5;
  // This tag holds a pair of 8 bytes, so asking for 4 is asking for another form and is answered
  // like an absent record.
  EXPECT_EQ(manager_.ReadRecord(0xFF003F86u, &word, 4), kResultHandled);
  EXPECT_EQ(manager_.ReadRecord(0xFF009999u, &word, 4), kResultHandled);
  // This tag does have a form, as other tests read it, but no such chunk was written here.
  EXPECT_EQ(manager_.ReadRecord(0xFF004200u, &word, 4), kResultHandled);
  EXPECT_EQ(manager_.ReadTextRecord(0xFF003021u, text), kResultHandled);
  EXPECT_EQ(manager_.ReadRecord(0xFF003021u, &nested), kResultHandled);
  EXPECT_EQ(word, 5);
  // The record exists and the size fits, so the answer can only come from the missing destination.
  EXPECT_EQ(manager_.ReadRecord(0xFF003021u, nullptr, 4), kResultBadParameter);
}

TEST_F(PersistencyManagerTest, TheFileIsReadOnceUntilItIsWrittenAgain) {
  vCMemFile file;
  WriteChunkInt32(&file, 0xFF004200u, 1);
  WriteSettings(Bytes(file));
  ASSERT_EQ(manager_.Initialise(), kResultSuccess);
  int32_t value = 0;
  ASSERT_EQ(manager_.ReadRecord(0xFF004200u, &value, 4), kResultSuccess);
  // With the file gone from the disk, a second read can succeed only from the bytes kept in
  // memory.
  std::filesystem::remove(root_ / kSettings);
  // Cleared so that the 1 left by the first read cannot pass for a result of the second.
  value = 0;
  EXPECT_EQ(manager_.ReadRecord(0xFF004200u, &value, 4), kResultSuccess) << "from memory";
  EXPECT_EQ(value, 1);
  vCMemFile again;
  WriteChunkInt32(&again, 0xFF004200u, 2);
  WriteSettings(Bytes(again));
  // Without this call the manager would go on answering 1 from the bytes it already holds.
  manager_.ForgetLoadedFile();
  EXPECT_EQ(manager_.ReadRecord(0xFF004200u, &value, 4), kResultSuccess);
  EXPECT_EQ(value, 2);
}

TEST_F(PersistencyManagerTest, SizesThatDoNotFitEndTheSearch) {
  struct Case {
    std::string bytes;
    ResultCode answer;
  };
  const std::string word(4, '\x01');
  // Each well-formed chunk here is 12 + 4 = 16 bytes, so the first file is 32 long and its last
  // payload ends at 32. Claiming 40 with 4 bytes left fails the wanted record itself, while a
  // claim of 400 or -2 on the chunk before it merely ends the search. The cut header has 5 of its
  // 12 bytes, and its length is given outright because the first byte is zero.
  const Case cases[] = {
      // The last chunk ends exactly at the end of the file.
      {Chunk(0xFF003EA0u, word) + Chunk(0xFF004200u, word), kResultSuccess},
      // The wanted record claims more than the file holds.
      {Chunk(0xFF003EA0u, word) + Chunk(0xFF004200u, word, 40), kResultBadParameter},
      // One before it does: nothing after it can be found.
      {Chunk(0xFF003EA0u, word, 400) + Chunk(0xFF004200u, word), kResultHandled},
      {Chunk(0xFF003EA0u, word, -2) + Chunk(0xFF004200u, word), kResultHandled},
      // A payload shorter than its form.
      {Chunk(0xFF004200u, "ab"), kResultFileReadWriteError},
      // A header cut short.
      {Chunk(0xFF003EA0u, word) + std::string("\x00\x42\x00\xFF\x04", 5), kResultHandled},
  };
  for (const Case& c : cases) {
    WriteSettings(c.bytes);
    // One manager serves all the cases, so the previous case's bytes have to be dropped before the
    // new file is read.
    manager_.ForgetLoadedFile();
    ASSERT_EQ(manager_.Initialise(), kResultSuccess);
    int32_t value = 0;
    EXPECT_EQ(manager_.ReadRecord(0xFF004200u, &value, 4), c.answer) << &c - cases;
  }
}

TEST_F(PersistencyManagerTest, AnEmptyNestedRecordReadsAsAnEmptyStream) {
  WriteSettings(Chunk(0xFF004501u, "") + Chunk(0xFF004200u, std::string(4, '\0')));
  ASSERT_EQ(manager_.Initialise(), kResultSuccess);
  vCMemFile states;
  // The old content shows that an empty payload really empties the stream; a read that just wrote
  // nothing would leave 3 bytes.
  states.WriteRaw("old", 3);
  EXPECT_EQ(manager_.ReadRecord(0xFF004501u, &states), kResultSuccess);
  EXPECT_EQ(states.GetLength(), 0);
}

TEST_F(PersistencyManagerTest, TheFirstRunCopiesTheDefaultFile) {
  vCFRef none;
  EXPECT_EQ(GetSettingsFileRef(&none, 0, 0), kResultHandled);
  EXPECT_FALSE(none.HasPath());
  EXPECT_EQ(GetSettingsFileRef(&none, 0, 1), kResultHandled) << "no default either";
  EXPECT_EQ(GetSettingsFileRef(nullptr, 1, 0), kResultBadParameter);
  vCFRef for_writing;
  EXPECT_EQ(GetSettingsFileRef(&for_writing, 1, 0), kResultSuccess);
  EXPECT_TRUE(ui_test::EndsWith(for_writing.GetPath().c_str(), u"TintoraTest\\TintoraBuild.prs"));
  // Asking for a reference to write to must not create the file, or the later first-run copy would
  // find one already there.
  EXPECT_FALSE(for_writing.Exists());
  // No settings and no default: the manager starts without a file.
  EXPECT_EQ(manager_.Initialise(), kResultSuccess);
  EXPECT_EQ(manager_.HasSettingsFile(), 0);

  const std::string defaults = Chunk(0xFF004200u, std::string("\x03\x00\x00\x00", 4));
  Make("program/Resources/default.prs", defaults);
  // The same manager is initialised again, now with a default to copy, and must pick up the file
  // it could not find before.
  ASSERT_EQ(manager_.Initialise(), kResultSuccess);
  EXPECT_EQ(Content(kSettings), defaults);
  int32_t value = 0;
  EXPECT_EQ(manager_.ReadRecord(0xFF004200u, &value, 4), kResultSuccess);
  EXPECT_EQ(value, 3);
  // An existing file is never replaced by the default.
  Make(kSettings, Chunk(0xFF004200u, std::string("\x04\x00\x00\x00", 4)));
  // A new manager holds no loaded bytes, so the 4 must come from the disk; the earlier one still
  // has 3 in memory.
  CTN3PersistencyManager later;
  ASSERT_EQ(later.Initialise(), kResultSuccess);
  EXPECT_EQ(later.ReadRecord(0xFF004200u, &value, 4), kResultSuccess);
  EXPECT_EQ(value, 4);
}

TEST_F(PersistencyManagerTest, WithoutAPerUserFolderThereIsNoFile) {
  // Text 150167 is left out, which takes away the per-user folder while the file's name can still
  // be formed.
  strings_ = std::make_unique<ui_test::AppStrings>(std::vector<std::pair<uint32_t, std::u16string>>{{100, u"Build"}});
  vCFRef ref(vCString(u"C:\\kept.prs"));
  EXPECT_EQ(GetSettingsFileRef(&ref, 1, 1), kResultSuccess);
  EXPECT_EQ(std::u16string(ref.GetPath().c_str()), u"C:\\kept.prs") << "left as it was";
  EXPECT_EQ(manager_.Initialise(), kResultSuccess);
  EXPECT_EQ(manager_.HasSettingsFile(), 0);
}

TEST_F(PersistencyManagerTest, DeletingTheFileSwitchesTheStoreOff) {
  WriteSettings(Chunk(0xFF004200u, std::string(4, '\x01')));
  ASSERT_EQ(manager_.Initialise(), kResultSuccess);
  EXPECT_EQ(manager_.DeleteSettingsFile(), kResultSuccess);
  EXPECT_FALSE(std::filesystem::exists(root_ / kSettings));
  EXPECT_EQ(manager_.IsEnabled(), 0);
  // The record was in the file before the deletion, so kResultHandled shows that the store no
  // longer answers for it.
  int32_t value = 0;
  EXPECT_EQ(manager_.ReadRecord(0xFF004200u, &value, 4), kResultHandled);
}

}  // namespace
