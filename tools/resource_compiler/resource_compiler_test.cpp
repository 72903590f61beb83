/*
 * Compiles small source texts and checks the outcome from three sides. Byte tests compare the
 * output with entries assembled by hand through a ResourceFileBuilder, so a failure there points
 * at the layout. Read tests put the compiled bytes into a memory stream, index it and hand stream
 * and index together to the framework's own loaders. Error tests compile faulty sources and
 * compare the whole message, line number included. The sound test at the end loads by name with no
 * index at all.
 */
#include "tools/resource_compiler/resource_compiler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/core/resource_file.h"
#include "framework/core/resource_test_support.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/gradient.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_list.h"
#include "framework/imaging/image_resources.h"
#include "framework/ui/app_base.h"
#include "framework/ui/sound.h"
#include "platform/sound.h"
#include "tools/resource_compiler/resource_tool_test_support.h"

namespace {

using rc_test::Compile;
using rc_test::CompileError;
using rc_test::Fill;
using test_resources::I32;
using test_resources::Name16;
using test_resources::U32;
using test_resources::Utf16;

// Builds from the iterator range, so zero bytes inside an entry are kept and the result compares
// directly with the builder's Bytes().
std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

vCString Str(const char16_t* text) { return vCString(text); }

// Holds one compiled file and its index for a test. The codec type lists are built before each
// test and cleared after it, so no test inherits them from another.
class CompilerReadTest : public ::testing::Test {
 protected:
  // A failure here skips the test body, but gtest still runs TearDown.
  void SetUp() override { ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess); }
  void TearDown() override { ClearCodecTypeLists(); }
  // Runs the whole path from source text to an indexed stream. The text list test calls it four
  // times on the same members, so each call has to leave stream_ and index_ describing the new
  // source alone. The keys of files are the paths as the source writes them, such as "knob.png".
  void Load(const std::string& source, const std::map<std::string, std::vector<uint8_t>>& files = {}) {
    Fill(stream_, Compile(source, files));
    ASSERT_EQ(index_.Read(&stream_), kResultSuccess);
    // Puts the position back to the start, so that loading begins at the same place wherever the
    // index pass stopped.
    stream_.Rewind();
  }

  // The bytes that index_ describes; the loaders are given both, so the two must come from the
  // same compile.
  vCMemFile stream_;
  ResourceFileIndex index_;
};

// Covers the entry layout first as bytes, then through the index. The second text has a negative
// id, an empty name and an empty body, and must still become a full entry.
TEST_F(CompilerReadTest, EntriesAreLaidOutAsTheIndexReadsThem) {
  const std::vector<uint8_t> bytes = Compile(
      "version 2\n"
      "text 7 \"Title\" \"Hello\"\n"
      "text -3 \"\" \"\"\n");
  test_resources::ResourceFileBuilder expected;
  expected.Version(2);
  expected.Entry(ResourceTag('t', 'e', 'x', 't'), 7, u"Title", Utf16(u"Hello"));
  expected.Entry(ResourceTag('t', 'e', 'x', 't'), -3, u"", Utf16(u""));
  EXPECT_EQ(AsString(bytes), expected.Bytes());
  // The tag's letters lie in reverse order.
  EXPECT_EQ(AsString(bytes).substr(0, 4), "srev");

  // The same source saved with a byte-order mark and CR LF line ends.
  EXPECT_EQ(Compile("\xEF\xBB\xBFversion 2\r\ntext 7 \"Title\" \"Hello\"\r\ntext -3 \"\" \"\"\r\n"), bytes);

  // Filled by hand rather than through Load, because the same bytes were needed above for the
  // comparison.
  Fill(stream_, bytes);
  ASSERT_EQ(index_.Read(&stream_), kResultSuccess);
  EXPECT_EQ(index_.GetVersion(), 2);
  // Three statements give a count of 2: the version entry is reported by GetVersion and not
  // counted.
  ASSERT_EQ(index_.GetCount(), 2);
  // The result is no entry number, as the index holds only two entries; GetEntry below takes the
  // entry number.
  EXPECT_EQ(index_.FindByName(Str(u"Title")), 12);
  EXPECT_EQ(index_.GetEntry(1).id, -3);
  CText text;
  ASSERT_EQ(text.LoadById(7, &stream_, &index_), kResultSuccess);
  EXPECT_TRUE(text.GetText() == u"Hello");
  EXPECT_TRUE(text.GetName() == u"Title");
}

// Loads the same two texts from each item format. A file with no version line behaves like version
// 1.
TEST_F(CompilerReadTest, TextListsFollowTheFileVersion) {
  struct Case {
    const char* version_line;
    const char* items;
    // What GetValue must return for the two items: -1 where the format stores no value, the stored
    // signed value in version 2, and the string id in version 3.
    int32_t values[2];
  };
  const Case cases[] = {
      {"", "  item \"Alpha\"\n  item \"Beta\"\n", {-1, -1}},
      {"version 1\n", "  item \"Alpha\"\n  item \"Beta\"\n", {-1, -1}},
      {"version 2\n", "  item \"Alpha\" 10\n  item \"Beta\" -2\n", {10, -2}},
      {"version 3\n", "  item 100 0\n  item 101 1\n", {100, 101}},
  };
  vCStringTable strings;
  test_resources::ResourceFileBuilder string_file;  // used only as a byte builder
  // A record is the id, a zero word and two strings that end in CR LF without a zero unit. The
  // substr calls cut off the zero unit that Utf16 appends: "Alpha\r\n" is 7 units, so 14 bytes are
  // kept.
  string_file.Raw(U32(100) + U32(0) + Utf16(u"Alpha\r\n").substr(0, 14) + Utf16(u"Alpha\r\n").substr(0, 14));
  // Item "101 1" asks for part 1. Parts are split at '|' and counted from 0, so "x|Beta" gives
  // "Beta"; the first string, "B", has no such part.
  string_file.Raw(U32(101) + U32(0) + Utf16(u"B\r\n").substr(0, 6) + Utf16(u"x|Beta\r\n").substr(0, 16));
  vCMemFile table_stream;
  string_file.WriteTo(table_stream);
  ASSERT_EQ(strings.LoadFromStream(&table_stream, 0), kResultSuccess);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version_line);
    Load(std::string(c.version_line) + "textlist 5 \"List\" exclusivity 1\n" + c.items + "end\n");
    CTextList list;
    // The string table is passed for every version, though only the version 3 items need it to
    // find their texts.
    ASSERT_EQ(list.LoadByName(Str(u"List"), &stream_, &index_, &strings), kResultSuccess);
    ASSERT_EQ(list.GetCount(), 2);
    vCString text;
    list.GetTextCopy(text, 0);
    EXPECT_TRUE(text == u"Alpha");
    list.GetTextCopy(text, 1);
    EXPECT_TRUE(text == u"Beta");
    EXPECT_EQ(list.GetValue(0), c.values[0]);
    EXPECT_EQ(list.GetValue(1), c.values[1]);
  }
}

// Embeds one PNG under two names and ids, so the checks on id and list count can tell the entries
// apart although their pixels are the same.
TEST_F(CompilerReadTest, GradientsImagesAndImageListsLoad) {
  const std::vector<uint8_t> png = rc_test::ReadFile(TINTORA_RESOURCES_SOURCE_DIR "/images/button.png");
  Load(
      "gradient 9 \"Ramp\"\n"
      "  point 0xFF112233 0.25\n"
      "  point 0x80445566 0.75\n"
      "end\n"
      "image 20 \"knob\" file \"knob.png\"\n"
      "image 21 \"knob_hot\" file \"knob.png\"\n"
      "imagelist 22 \"Knobs\" exclusivity 1\n"
      "  image \"knob\"\n"
      "  image \"knob_hot\"\n"
      "end\n",
      {{"knob.png", png}});

  CGradient gradient(0xFF000000, 0xFFFFFFFF);
  ASSERT_EQ(gradient.LoadByName(Str(u"Ramp"), &stream_, &index_), kResultSuccess);
  ASSERT_EQ(gradient.GetPointCount(), 4);  // merged with the two it started with
  // The loaded points take places 1 and 2, between the two the constructor made.
  EXPECT_EQ(gradient.GetPoint(1).colour, 0xFF112233u);
  EXPECT_FLOAT_EQ(gradient.GetPoint(2).position, 0.75f);

  CImage* image = NewImageFromResourceName(Str(u"knob_hot"), &stream_, &index_);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 24);
  EXPECT_EQ(image->GetResourceId(), 21);
  // The test owns the image it was given and must release it itself; the same goes for the list
  // below.
  image->destroy(1);

  // The list entry holds only names, so its images are found through the same stream and index.
  vCImageList* list = vCImageList::NewByName(Str(u"Knobs"), &stream_, &index_);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->GetAt(1)->GetHeight(), 24);
  list->destroy(1);
}

TEST(CompilerBytes, EmbeddedFilesCarryTheirSize) {
  // The length is given because the literal contains zero bytes. It is 20 in all, and the RIFF
  // size field says 12, the bytes that follow the first 8.
  const std::vector<uint8_t> wav = rc_test::Bytes(std::string("RIFF\x0c\0\0\0WAVEfmt data", 20));
  const std::vector<uint8_t> bytes = Compile(
      "sound 3 \"click\" file \"click.wav\"\n"
      "font 4 \"Sans\"\n"
      "  bytes 00 01 00 00\n"
      "end\n",
      {{"click.wav", wav}});
  test_resources::ResourceFileBuilder expected;
  // The sound statement is stored under the tag 'audi', and the size word counts the file's bytes
  // only. The font below gets the same size word although its data comes from a bytes block.
  expected.Entry(ResourceTag('a', 'u', 'd', 'i'), 3, u"click", U32(20) + std::string(wav.begin(), wav.end()));
  expected.Entry(ResourceTag('f', 'o', 'n', 't'), 4, u"Sans", U32(4) + std::string("\0\x01\0\0", 4));
  EXPECT_EQ(AsString(bytes), expected.Bytes());
}

// Checks chunk order, field order and string forms. "Panel" names its child "Knob" before that
// widget is defined, so references may point forward.
TEST(CompilerBytes, WidgetBlocksHoldTheirChunksInOrder) {
  const std::vector<uint8_t> bytes = Compile(
      "widget imwg 14 \"Panel\"\n"
      "  xpos 10.0\n"
      "  vsbl 2\n"
      "  usrd \"3|real|0.25\"\n"
      "  imag \"panel\"\n"
      "  shad index 1 colour 0xFF000000 radius 2.5 xoff -2 yoff 3 opacity 128 clip 0 list 1\n"
      "  grdf index 0 angle 0.5 blend 7 type 1 centrex 0.5 centrey 0.25 opacity 200 list 0\n"
      "    point 0xFFFF0000 0.0\n"
      "  end\n"
      "  hier\n"
      "    imwg \"Knob\"\n"
      "  end\n"
      "end\n"
      "widget imwg 15 \"Knob\"\n"
      "  vsbl 1\n"
      "end\n"
      "widget bkdp 16 \"Root\"\n"
      "  imag \"tile\"\n"
      "  curs \"arrow|3,4\"\n"
      "end\n");
  // Gives a float's bit pattern as four little-endian bytes; memcpy copies the bits without
  // converting the value.
  const auto f = [](float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
  };
  // Chunks follow the source order, but fields inside one need not: grdf writes its point count
  // and points before opacity and list, though the source gives the points last. The hier chunk is
  // a child count, then the name and class tag of each child; the child's own data stays in its
  // own entry.
  const std::string chunks = U32(0x78706F73) + f(10.0f) +                  // xpos
                             U32(0x7673626C) + U32(2) +                   // vsbl
                             U32(0x75737264) + Name16(u"3|real|0.25") +   // usrd
                             U32(0x696D6167) + Name16(u"panel") +         // imag, trailing unit
                             U32(0x73686164) + U32(1) + U32(0xFF000000) + f(2.5f) + I32(-2) + I32(3) + U32(128) +
                             U32(0) + U32(1) +                             // shad
                             U32(0x67726466) + U32(0) + f(0.5f) + U32(7) + U32(1) + f(0.5f) + f(0.25f) + U32(1) +
                             U32(0xFFFF0000) + f(0.0f) + U32(200) + U32(0) +  // grdf
                             U32(0x68696572) + U32(1) + Name16(u"Knob") + U32(0x696D7767);  // hier
  // The backdrop reads its strings whole.
  const std::string root = U32(0x696D6167) + Utf16(u"tile") + U32(0x63757273) + Utf16(u"arrow|3,4");
  test_resources::ResourceFileBuilder expected;
  expected.Entry(0x696D7767, 14, u"Panel", U32(static_cast<uint32_t>(chunks.size())) + chunks);
  // The leading 8 is the size of the chunks alone: a 4-byte tag and a 4-byte value.
  expected.Entry(0x696D7767, 15, u"Knob", U32(8) + U32(0x7673626C) + U32(1));
  expected.Entry(0x626B6470, 16, u"Root", U32(static_cast<uint32_t>(root.size())) + root);
  EXPECT_EQ(AsString(bytes), expected.Bytes());
  EXPECT_EQ(AsString(bytes).substr(AsString(bytes).find("sopx"), 4), "sopx");
}

// Each source is compared with one complete message, so a change of wording or of line counting
// shows up here.
TEST(CompilerErrors, NameTheFileLineAndFault) {
  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"text 1 \"a\" \"b\"\nwidget imwg 2 \"W\"\n  xpoz 1.0\nend\n",
       "test.vrc:3: unknown chunk 'xpoz' in a widget of class imwg"},
      {"widget bkdp 2 \"W\"\n  imls \"x\"\nend\n", "test.vrc:2: unknown chunk 'imls' in a widget of class bkdp"},
      {"widget imwg 2 \"W\"\n  xpos ten\nend\n", "test.vrc:2: the value must be a real number, not 'ten'"},
      {"widget imwg 2 \"W\"\n  opac 1\n", "test.vrc:1: the block opened here has no 'end'"},
      {"widget zzzz 2 \"W\"\nend\n", "test.vrc:1: no widget class 'zzzz' is known to the compiler"},
      {"widget imwg 2 \"W\"\n  hier\n    imwg \"Gone\"\n  end\nend\n",
       "test.vrc:3: no widget imwg \"Gone\" in this file"},
      {"widget imwg 2 \"W\"\n  hier\n    abcd \"W\"\n  end\nend\n", "test.vrc:3: 'abcd' is no widget class"},
      // What the program's readers refuse.
      {"widget rrwg 2 \"W\"\n  rrad 2.0\n  imag \"panel\"\nend\n",
       "test.vrc:3: unknown chunk 'imag' in a widget of class rrwg"},
      {"widget tiwg 2 \"W\"\n  text \"a\"\nend\n",
       "test.vrc:1: the program reads no widget of class tiwg: it is only the base of others"},
      {"raw tiwg\n  bytes 00\nend\nwidget imwg 2 \"W\"\n  hier\n    tiwg \"T\"\n  end\nend\n",
       "test.vrc:6: the program builds no child of class tiwg"},
      {"widget imwg 2 \"W\"\n  hier\n    sywg \"S\"\n  end\nend\n",
       "test.vrc:3: the program builds no child of class sywg"},
      {"widget cowg 2 \"W\"\n  glow index 0 colour 1 radius 1.0 xoff 0 yoff 0 opacity 9 list 0\nend\n",
       "test.vrc:2: the effect lacks its field 'clip'"},
      {"widget cowg 2 \"W\"\n  ctot index 0 colour 1 radius 1.0 xoff 0 yoff 0 opacity 9 list 0 clip 1\nend\n",
       "test.vrc:2: the effect has no field 'clip'"},
      {"version 3\ntextlist 1 \"L\" exclusivity 0\n  item \"text\"\nend\n",
       "test.vrc:3: expected: item <string id> <part> (format version 3 and up)"},
      {"textlist 1 \"L\" exclusivity 0\n  item \"a\"\nend\nversion 2\n",
       "test.vrc:2: expected: item \"<text>\" <value> (format version 2)"},
      {"version 0\ntextlist 1 \"L\" exclusivity 0\n  item \"a\"\nend\n",
       "test.vrc:3: text lists of format version 0 hold no entries"},
      {"image 1 \"a\" file \"missing.png\"\n", "test.vrc:1: cannot read the file \"missing.png\""},
      {"image 1 a file \"x.png\"\n", "test.vrc:1: the name must be a quoted string"},
      {"text 99999999999 \"a\" \"b\"\n", "test.vrc:1: the id must be a 32-bit integer, not '99999999999'"},
      {"\n\ntext 1 \"a\\q\" \"b\"\n", "test.vrc:3: unknown escape \\q"},
      {"text 1 \"a\xff\" \"b\"\n", "test.vrc:1: a string holds bytes that are not UTF-8"},
      {"text 1 \"open\n", "test.vrc:1: a string has no closing quote"},
      {"picture 1 \"a\"\n", "test.vrc:1: unknown statement 'picture'"},
      {"end\n", "test.vrc:1: 'end' without a block to close"},
      {"raw abcd\n  bytes 0g\nend\n", "test.vrc:2: bytes are pairs of hex digits"},
      {"widget wdgt 1 \"W\"\nend\n", "test.vrc:1: a widget block needs a chunk: the program refuses an empty one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(CompileError(c.source), c.message);
  }
  // These two cases need embedded files, which the table has no column for; its "missing.png" row
  // relies on there being none.
  EXPECT_EQ(CompileError("sound 1 \"a\" file \"a.wav\"\n", {{"a.wav", rc_test::Bytes("not a wave file at all")}}),
            "test.vrc:1: the file \"a.wav\" is no RIFF WAVE file");
  // Ids must be unique per kind of entry: sound 7 may stand beside image 7, but the second image 7
  // is refused, and the message names both lines.
  EXPECT_EQ(CompileError("image 7 \"a\" file \"a.png\"\nsound 7 \"s\"\n  bytes 00\nend\nimage 7 \"b\" file \"a.png\"\n",
                         {{"a.png", rc_test::Bytes("png")}}),
            "test.vrc:5: the image id 7 is given on line 1 already");
}

}  // namespace

namespace {

// Sounds need a player installed globally, so this fixture sets one up and starts and ends with
// the headless sound state reset.
class CompiledSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless_sound::Reset();
    SetSoundPlayer(&player_);
  }
  void TearDown() override {
    // The global pointer refers to a member of this fixture, so it has to be cleared before
    // player_ is destroyed.
    SetSoundPlayer(nullptr);
    plat::headless_sound::Reset();
  }

  // Declared before player_, so it is constructed first and destroyed last.
  CAppBase app_;
  CSoundPlayer player_;
};

// The text entry in front makes the search by name pass over an entry of another kind. With a null
// index, LoadByName has to find the sound in the stream itself.
TEST_F(CompiledSoundTest, SoundsLoadFromTheirEntries) {
  const std::vector<uint8_t> wav =
      rc_test::ReadFile(std::string(TINTORA_FRAMEWORK_UI_DIR) + "/testdata/wav/s16_mono_22050.wav");
  vCMemFile stream;
  Fill(stream, Compile("text 1 \"before\" \"x\"\nsound 7 \"click\" file \"click.wav\"\n", {{"click.wav", wav}}));
  CSound sound;
  ASSERT_EQ(sound.LoadByName(vCString(u"click"), &stream, nullptr), kResultSuccess);
  EXPECT_EQ(sound.GetResourceId(), 7);
  // Rate and sample size come from the embedded WAV data, so they show that the file arrived
  // intact enough to be parsed; the id comes from the entry.
  EXPECT_EQ(sound.GetSampleRate(), 22050);
  EXPECT_EQ(sound.Is16Bit(), 1);
}

}  // namespace
