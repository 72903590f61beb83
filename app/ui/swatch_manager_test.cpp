/*
 * Checks the swatch manager from outside, through a fixture with short helpers that add swatches
 * and read a set back as lists of names or colours. Expected files are built byte by byte by free
 * functions that do not call the manager, so a writer and a reader sharing one mistake would still
 * be caught. Set 1 is the local set, the one that also travels inside a painting, and set 0 serves
 * for the general cases. A stream built by hand is rewound before it is handed to the reader, and
 * the test that asked for it deletes it.
 */
#include "app/ui/swatch_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ui/command_test_support.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "platform/testing/temp_folder.h"

namespace {

constexpr char16_t kHeader[] = u"Tintora Colour Samples";
constexpr char16_t kMarker[] = u"Names v";

// The least significant byte goes first whatever the host's own order is: 0xFF336699 becomes 99 66
// 33 FF.
void Put32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Each UTF-16 unit becomes two bytes, low byte first. With nul set, two zero bytes follow, which
// end the marker and the names; the file header goes without them, since it ends in a line break.
void PutText(std::vector<uint8_t>* out, const std::u16string& text, bool nul) {
  for (char16_t c : text) {
    out->push_back(static_cast<uint8_t>(c & 0xFF));
    out->push_back(static_cast<uint8_t>(c >> 8));
  }
  if (nul) out->insert(out->end(), {0, 0});
}
// A swatch file around the body bytes.
std::vector<uint8_t> FileOf(const std::vector<uint8_t>& body) {
  // The header and its line break take 48 bytes and three 32-bit words follow, so the body starts
  // at byte 60. The size word is taken from the body given, so a body cut short still agrees with
  // its own size and the damage lies in the body alone.
  std::vector<uint8_t> out;
  PutText(&out, std::u16string(kHeader) + u"\r\n", false);
  Put32(&out, 0xFF00308Fu);
  Put32(&out, static_cast<uint32_t>(body.size()));
  Put32(&out, 0);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}
// The caller owns the stream and must delete it. Writing leaves the position behind the last byte,
// hence the Rewind; with no bytes nothing is written at all.
vCMemFile* StreamOf(const std::vector<uint8_t>& bytes) {
  auto* stream = new vCMemFile();
  if (!bytes.empty()) (void)stream->WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
  (void)stream->Rewind();
  return stream;
}
// A stream that holds no block gives an empty vector, not a read through null.
std::vector<uint8_t> BytesOf(vCMemFile& stream) {
  const uint8_t* data = stream.OwnedBlockData();
  return data != nullptr ? std::vector<uint8_t>(data, data + stream.GetLength()) : std::vector<uint8_t>();
}

class SwatchManagerTest : public ui_test::CommandTest {
 protected:
  CTN3SwatchManager* Swatches() { return manager_.GetSwatchManager(); }
  // Names come in the order of the set, so a comparison checks places as well as texts.
  std::vector<std::u16string> Names(int32_t set) {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < Swatches()->CountSwatches(set); ++i) out.push_back(Swatches()->SwatchAt(set, i)->name.c_str());
    return out;
  }
  std::vector<uint32_t> Colours(int32_t set) {
    std::vector<uint32_t> out;
    for (int32_t i = 0; i < Swatches()->CountSwatches(set); ++i) out.push_back(Swatches()->SwatchAt(set, i)->colour);
    return out;
  }
  // A failed ASSERT leaves this helper but not the test that called it, which runs on with one
  // swatch fewer.
  void Add(int32_t set, uint32_t colour, const char16_t* name) {
    ASSERT_EQ(Swatches()->AddSwatch(set, colour, vCString(name), 0, nullptr), kResultSuccess);
  }
  vCFRef File(const std::string& name) const { return vCFRef(vCString(folder_.Path(name).c_str())); }

  // Strings 281 and 266 get the same header and marker text that the hand-built files use. The
  // marker string carries no digit; the version is put behind it, as in "Names v3".
  ui_test::AppStrings strings_{{{281, kHeader}, {266, kMarker}}};
  tintora_test::TempFolder folder_{"swatch-files"};
};

TEST_F(SwatchManagerTest, AFileHasItsExactBytesAndReadsBackToTheSameBytes) {
  Add(0, 0xFF336699u, u"Sea");
  Add(0, 0x00FFFFFFu, u"");
  vCMemFile written;
  ASSERT_EQ(Swatches()->WriteSwatchFile(0, &written, nullptr), kResultSuccess);
  // The body comes to 4 bytes of count, 8 of colours, 18 of marker, 8 for "Sea" and 6 for "%%", so
  // the size word in front of it must say 44.
  std::vector<uint8_t> body;
  Put32(&body, 2);
  Put32(&body, 0xFF336699u);
  Put32(&body, 0x00FFFFFFu);
  PutText(&body, std::u16string(kMarker) + u"3", true);
  PutText(&body, u"Sea", true);
  PutText(&body, u"%%", true);
  EXPECT_EQ(BytesOf(written), FileOf(body));

  // Read into the local set, the unnamed swatch comes back named "%%" and the
  // set writes the same bytes again.
  ASSERT_EQ(Swatches()->ReadSwatchFile(1, &written, 1, nullptr), kResultSuccess);
  EXPECT_EQ(Colours(1), (std::vector<uint32_t>{0xFF336699u, 0x00FFFFFFu}));
  EXPECT_EQ(Names(1), (std::vector<std::u16string>{u"Sea", u"%%"}));
  vCMemFile again;
  ASSERT_EQ(Swatches()->WriteSwatchFile(1, &again, nullptr), kResultSuccess);
  EXPECT_EQ(BytesOf(again), BytesOf(written));
}

TEST_F(SwatchManagerTest, BodiesOfEveryVersionAndCutShortKeepWhatTheyHold) {
  struct Case {
    const char* what;
    std::vector<uint8_t> body;
    std::vector<uint32_t> colours;
    std::vector<std::u16string> names;
  };
  // The count is passed apart from the colours so that a body can promise more swatches than it
  // holds. A null marker leaves the marker out.
  auto body = [](std::vector<uint32_t> colours, uint32_t count, const std::u16string* marker,
                 std::vector<std::u16string> names) {
    std::vector<uint8_t> out;
    Put32(&out, count);
    for (uint32_t c : colours) Put32(&out, c);
    if (marker != nullptr) PutText(&out, *marker, true);
    for (const auto& n : names) PutText(&out, n, true);
    return out;
  };
  const std::u16string v3 = std::u16string(kMarker) + u"3";
  const std::u16string bare = kMarker;
  const std::u16string v2 = std::u16string(kMarker) + u"2";
  // The second name stops after "Tw" with no zero unit behind it; the letters that are there must
  // still become the name.
  std::vector<uint8_t> cut_name = body({1, 2}, 2, &v3, {u"One"});
  PutText(&cut_name, u"Tw", false);
  // Three colours are promised, but one whole colour and a single stray byte follow. A part of a
  // colour makes no swatch, so one swatch is expected.
  std::vector<uint8_t> cut_colour = body({7}, 3, nullptr, {});
  cut_colour.push_back(0x11);
  // Names count only behind a marker with a version, so "Gone" is dropped, and a swatch for which
  // no name is read gets "%%". A name stored empty stays empty. The count is limited by the bytes
  // present: 0xFFFFFFFF with one colour gives one swatch.
  const std::vector<Case> cases = {
      {"colours only", body({1, 2}, 2, nullptr, {}), {1, 2}, {u"%%", u"%%"}},
      {"a marker without a version", body({1}, 1, &bare, {u"Gone"}), {1}, {u"%%"}},
      {"version 2", body({1}, 1, &v2, {u"Two"}), {1}, {u"Two"}},
      {"an empty name", body({1}, 1, &v3, {u""}), {1}, {u""}},
      {"ends inside the names", cut_name, {1, 2}, {u"One", u"Tw"}},
      {"ends inside the colours", cut_colour, {7}, {u"%%"}},
      {"a count far beyond the bytes", body({5}, 0xFFFFFFFFu, nullptr, {}), {5}, {u"%%"}},
      {"no swatches", body({}, 0, &v3, {}), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one manager, so each starts from an empty set and cannot pass on swatches
    // left by the case before.
    ASSERT_EQ(Swatches()->ClearSet(0, 0), kResultSuccess);
    vCMemFile* stream = StreamOf(FileOf(c.body));
    // EXPECT lets a failing case run on to the delete; ASSERT would leave the test and leak the
    // stream.
    EXPECT_EQ(Swatches()->ReadSwatchFile(0, stream, 1, nullptr), kResultSuccess);
    delete stream;
    EXPECT_EQ(Colours(0), c.colours);
    EXPECT_EQ(Names(0), c.names);
  }
}

TEST_F(SwatchManagerTest, WhatIsNotASwatchFileLeavesTheSetAsItWas) {
  std::vector<uint8_t> good_body;
  Put32(&good_body, 1);
  Put32(&good_body, 9);
  std::vector<uint8_t> bad_tag = FileOf(good_body);
  // The tag starts at byte 48. sizeof(kHeader) is 46, its 22 letters and the closing zero at two
  // bytes each; the zero stands in for the "\r", and 2 more bytes skip the "\n".
  bad_tag[sizeof(kHeader) + 2] ^= 0xFF;
  std::vector<uint8_t> other_header;
  PutText(&other_header, u"Some text\r\n", false);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool header;  // the header alone tells a swatch file
  };
  const std::vector<Case> cases = {
      {"another header", other_header, false}, {"a wrong tag", bad_tag, true}, {"an empty file", {}, false}};
  for (const auto& [what, bytes, header] : cases) {
    SCOPED_TRACE(what);
    ASSERT_EQ(Swatches()->ClearSet(0, 0), kResultSuccess);
    // The witness: a reader that emptied the set before it had checked the header and the tag
    // would lose this swatch.
    Add(0, 0x123456u, u"Kept");
    vCMemFile* stream = StreamOf(bytes);
    EXPECT_EQ(CTN3SwatchManager::IsSwatchFile(stream), header);
    EXPECT_NE(Swatches()->ReadSwatchFile(0, stream, 1, nullptr), kResultSuccess);
    delete stream;
    EXPECT_EQ(Names(0), (std::vector<std::u16string>{u"Kept"}));
  }
}

TEST_F(SwatchManagerTest, ExportAndImportGoThroughFilesAndAnEmptySetMakesNone) {
  const vCFRef file = File("set.tcs");
  // Exporting an empty set succeeds without making a file, so success alone does not tell a caller
  // that there is a file to open.
  ASSERT_EQ(Swatches()->ExportSwatches(0, &file), kResultSuccess);
  EXPECT_FALSE(std::filesystem::exists(folder_.root() / "set.tcs"));

  Add(0, 0xFF0000u, u"Red");
  Add(0, 0x00FF00u, u"Green");
  ASSERT_EQ(Swatches()->ExportSwatches(0, &file), kResultSuccess);
  ASSERT_TRUE(std::filesystem::exists(folder_.root() / "set.tcs"));
  // Appended, then replaced: the set ends as the file.
  Add(1, 0x0000FFu, u"Blue");
  EXPECT_EQ(Swatches()->ImportSwatches(1, &file, 0), kResultSuccess);
  EXPECT_EQ(Names(1), (std::vector<std::u16string>{u"Blue", u"Red", u"Green"}));
  EXPECT_EQ(Swatches()->ImportSwatches(1, &file, 1), kResultSuccess);
  EXPECT_EQ(Names(1), (std::vector<std::u16string>{u"Red", u"Green"}));

  // A text file is reported and replaces nothing.
  { std::ofstream(folder_.root() / "note.tcs") << "not swatches\n"; }
  plat::HeadlessDialogs::Reset();
  const vCFRef note = File("note.tcs");
  // Import shows the failure in a box and still returns success, while ReadSwatchFile returns the
  // failure to its caller.
  EXPECT_EQ(Swatches()->ImportSwatches(1, &note, 1), kResultSuccess);
  EXPECT_EQ(Names(1), (std::vector<std::u16string>{u"Red", u"Green"}));
  EXPECT_EQ(ui_test::BoxTexts().size(), 1u);
}

TEST_F(SwatchManagerTest, SortingByTheSameKeyAgainReversesAndAnotherKeyStartsAscending) {
  Add(0, 0x200000u, u"b");
  Add(0, 0x100000u, u"C");
  Add(0, 0x300000u, u"a");
  Add(0, 0x000000u, u"");
  ASSERT_EQ(Swatches()->SortSwatches(CTN3SwatchManager::kByName, 0), kResultSuccess);
  // Case does not count: by character code "C" would come before "a". The empty name sorts first.
  EXPECT_EQ(Names(0), (std::vector<std::u16string>{u"", u"a", u"b", u"C"}));
  ASSERT_EQ(Swatches()->SortSwatches(CTN3SwatchManager::kByName, 0), kResultSuccess);
  EXPECT_EQ(Names(0), (std::vector<std::u16string>{u"C", u"b", u"a", u""}));
  ASSERT_EQ(Swatches()->SortSwatches(CTN3SwatchManager::kByRed, 0), kResultSuccess);
  // The reds are 0x00, 0x10, 0x20 and 0x30, so this is ascending although the sort before it ran
  // descending.
  EXPECT_EQ(Names(0), (std::vector<std::u16string>{u"", u"C", u"b", u"a"}));
  ASSERT_EQ(Swatches()->SortSwatches(CTN3SwatchManager::kByName, 0), kResultSuccess);
  EXPECT_EQ(Names(0), (std::vector<std::u16string>{u"", u"a", u"b", u"C"}));
  // Keys out of range are clamped; an unknown set sorts nothing.
  EXPECT_EQ(Swatches()->SortSwatches(99, 0), kResultSuccess);
  // The other three are pure reds of equal saturation, so only the first place is certain.
  EXPECT_EQ(Names(0).front(), u"");  // by saturation: black is the least
  EXPECT_EQ(Swatches()->SortSwatches(1, 7), kResultSuccess);
}

TEST_F(SwatchManagerTest, MovesWithinASetAndAcrossSets) {
  Add(0, 1, u"A");
  Add(0, 2, u"B");
  Add(0, 3, u"C");
  const int32_t a = Swatches()->SwatchAt(0, 0)->id;
  EXPECT_EQ(Swatches()->MoveSwatch(a, 0, 0), kResultHandled);  // its own place
  EXPECT_EQ(Swatches()->MoveSwatch(a, 4, 0), kResultHandled);  // past the end
  EXPECT_EQ(Swatches()->MoveSwatch(a, -1, 0), kResultHandled);
  // With three swatches the valid places run from 0 to 3. A is taken out, B and C close up, and A
  // goes in behind them.
  EXPECT_EQ(Swatches()->MoveSwatch(a, 3, 0), kResultSuccess);  // the count: last
  EXPECT_EQ(Names(0), (std::vector<std::u16string>{u"B", u"C", u"A"}));

  Add(1, 9, u"L");
  const int32_t b = Swatches()->SwatchAt(0, 0)->id;
  ASSERT_EQ(Swatches()->MoveSwatch(b, 0, 1), kResultSuccess);
  EXPECT_EQ(Names(0), (std::vector<std::u16string>{u"C", u"A"}));
  EXPECT_EQ(Names(1), (std::vector<std::u16string>{u"B", u"L"}));
  // A move to another set gives the swatch a new id and the old one finds nothing, so an id held
  // across such a move must be read again.
  const int32_t moved = Swatches()->SwatchAt(1, 0)->id;
  EXPECT_GT(moved, b);
  EXPECT_EQ(Swatches()->GetSwatchSet(b), -1);
  EXPECT_EQ(Swatches()->GetSwatchSet(moved), 1);
}

TEST_F(SwatchManagerTest, RenamingToNothingKeepsTheName) {
  Add(1, 1, u"Old");
  const int32_t id = Swatches()->SwatchAt(1, 0)->id;
  // An empty new name is accepted and ignored, while an id that no swatch has is an error.
  EXPECT_EQ(Swatches()->RenameSwatch(id, vCString()), kResultSuccess);
  EXPECT_EQ(Names(1), (std::vector<std::u16string>{u"Old"}));
  EXPECT_EQ(Swatches()->RenameSwatch(id + 100, vCString(u"x")), kResultBadParameter);
}

TEST_F(SwatchManagerTest, TheLocalSetTravelsAsAPaintingChunk) {
  vCMemFile chunk;
  ASSERT_EQ(Swatches()->WritePaintingSwatches(&chunk), kResultSuccess);
  EXPECT_EQ(chunk.GetLength(), 0);  // no local swatches, no chunk
  Add(1, 0xAA, u"Here");
  Add(1, 0xBB, u"");
  ASSERT_EQ(Swatches()->WritePaintingSwatches(&chunk), kResultSuccess);
  ASSERT_GT(chunk.GetLength(), 12);
  vCMemFile body;
  // The reader takes the body without the 12 bytes in front of it, so they are cut off here.
  ASSERT_EQ(body.CopyFrom(chunk, 12, chunk.GetLength() - 12), kResultSuccess);
  ASSERT_EQ(body.Rewind(), kResultSuccess);
  ASSERT_EQ(Swatches()->ClearSet(1, 0), kResultSuccess);
  // Must be gone after the read, which shows that a painting's swatches replace the local set and
  // are not added to it.
  Add(1, 0xCC, u"Stale");
  ASSERT_EQ(Swatches()->ReadPaintingSwatches(&body), kResultSuccess);
  EXPECT_EQ(Colours(1), (std::vector<uint32_t>{0xAA, 0xBB}));
  EXPECT_EQ(Names(1), (std::vector<std::u16string>{u"Here", u"%%"}));
}

}  // namespace
