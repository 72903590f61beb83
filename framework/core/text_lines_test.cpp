/*
 * Runs the line readers and writers over memory streams, both through the stream's own methods and
 * by direct calls of the shared functions. Most tests put known bytes in a stream, go back to its
 * start, read, and compare the text with the position the reader leaves, because the next read
 * starts there. The byte-swap and text-mode flags belong to the stream and last from one call to
 * the next, so each test builds its own streams. Larger samples are files under the directory that
 * TINTORA_TESTDATA_DIR names.
 */
#include "framework/core/text_lines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/core/mem_file.h"
#include "framework/core/wide_string.h"
#include "framework/core/mem_file_test_support.h"

namespace {

// Binary mode keeps the CR and LF bytes as stored, which these tests depend on. A missing file
// fails the expectation and gives an empty vector, so the caller goes on to its own comparison.
std::vector<uint8_t> ReadFixture(const char* name) {
  std::ifstream in(std::string(TINTORA_TESTDATA_DIR) + "/text_lines/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The rewind is needed because writing leaves the position after the last byte, where a reader
// would answer 16. A failed ASSERT leaves only this helper; the calling test goes on.
void Load(vCMemFile& s, const std::vector<uint8_t>& bytes) {
  ASSERT_EQ(s.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size())), kResultSuccess);
  ASSERT_EQ(s.Rewind(), kResultSuccess);
}

// Lays the units out in the machine's byte order, so on a little-endian machine "a" becomes 61 00.
// The length comes from the string object, so NUL units inside the text are copied too.
std::vector<uint8_t> Units(std::u16string text) {
  std::vector<uint8_t> out(text.size() * 2);
  std::memcpy(out.data(), text.data(), out.size());
  return out;
}

using stream_test::Bytes;

// Stops at the first NUL, so it can't show units that a reader might leave after one.
std::u16string Str(const vCString& s) { return std::u16string(s.c_str()); }

using Reader = ResultCode (*)(vCStream&, vCString&);

// Reads lines until the reader answers 16 at the end.
std::vector<std::u16string> AllLines(vCMemFile& s, Reader reader) {
  // The same string object takes every line, so text left over from a longer line before would
  // show up in the result.
  std::vector<std::u16string> lines;
  vCString line;
  // The bound keeps a reader that never reaches its end from hanging the test. A code other than
  // success or 16 fails the expectation, but the loop goes on.
  for (int guard = 0; guard < 100; ++guard) {
    ResultCode code = reader(s, line);
    if (code == kResultFileReadWriteError) break;
    EXPECT_EQ(code, kResultSuccess);
    lines.push_back(Str(line));
  }
  return lines;
}

// Eight characters: eight bytes in code page 1252, sixteen in UTF-16. The euro sign is the byte
// 0x80 there but the unit 0x20AC, so widening bytes without a real conversion would not match.
const std::u16string kFirst = u"Gr\u00fc\u00dfe \u20ac5";

// ---- the memory stream's forms ----

TEST(TextLinesTest, MemoryLineIsWrittenWithANulAndReadBackWithOneLF) {
  vCMemFile s;
  ASSERT_EQ(s.WriteTextLine(vCString(u"abc"), 1), kResultSuccess);
  // Three units of text, two of line end and the NUL: six units, 12 bytes.
  EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{0x61, 0, 0x62, 0, 0x63, 0, 0x0D, 0, 0x0A, 0, 0, 0}));
  ASSERT_EQ(s.Rewind(), kResultSuccess);
  vCString line;
  ASSERT_EQ(s.ReadLine(line), kResultSuccess);
  EXPECT_EQ(Str(line), u"abc\n");
  EXPECT_EQ(s.GetPosition(), 10);  // at the NUL
  // The NUL left at position 10 is a line of its own: it succeeds with empty text and moves on by
  // two bytes. A loop over lines written this way with ReadLine therefore sees an empty line after
  // each one.
  ASSERT_EQ(s.ReadLine(line), kResultSuccess);
  EXPECT_EQ(Str(line), u"");
  EXPECT_EQ(s.GetPosition(), 12);
  EXPECT_EQ(s.ReadLine(line), kResultFileReadWriteError);
}

TEST(TextLinesTest, MemoryWritersPutANulAfterAnythingWritten) {
  struct Case {
    const char16_t* text;
    int32_t add_line_end;
    std::vector<uint8_t> wide, narrow;
  };
  // The first case writes nothing, so it gets no NUL either; an empty text with a line end does
  // get one. In the last case the euro sign takes two bytes in the wide form and the single byte
  // 0x80 in the narrow one, which needs an ANSI code page such as 1252.
  for (const Case& c : {Case{u"", 0, {}, {}}, Case{u"", 1, {13, 0, 10, 0, 0, 0}, {13, 10, 0}},
                        Case{u"x", 0, {'x', 0, 0, 0}, {'x', 0}},
                        Case{u"\u00e9\u20ac", 1, {0xE9, 0, 0xAC, 0x20, 13, 0, 10, 0, 0, 0}, {0xE9, 0x80, 13, 10, 0}}}) {
    vCMemFile wide;
    EXPECT_EQ(wide.WriteTextLine(vCString(c.text), c.add_line_end), kResultSuccess);
    EXPECT_EQ(Bytes(wide), c.wide);
    vCMemFile narrow;
    EXPECT_EQ(narrow.WriteLine8(vCString(c.text), c.add_line_end), kResultSuccess);
    EXPECT_EQ(Bytes(narrow), c.narrow);
  }
}

TEST(TextLinesTest, MemoryWriterReportsAFailedTextAfterTheLineEndAndNul) {
  // Eight bytes that cannot grow: the 16-byte text does not fit, CR LF and the NUL do.
  uint8_t memory[8] = {};
  vCOSMemBlock block(memory, 8);
  vCMemFile s(&block);
  EXPECT_EQ(s.WriteTextLine(vCString(u"abcdefgh"), 1), kResultOutOfMemory);
  // The failed text left the position at 0, so CR LF and the NUL fill the first six of the eight
  // bytes.
  EXPECT_EQ(std::vector<uint8_t>(memory, memory + 6), (std::vector<uint8_t>{13, 0, 10, 0, 0, 0}));

  // Without the NUL the first failure ends the line.
  std::memset(memory, 0xEE, sizeof(memory));
  // A new stream on the same block starts at position 0 again, and the 0xEE fill shows whether
  // anything was written.
  vCMemFile plain(&block);
  EXPECT_EQ(WriteTextLine16(plain, vCString(u"abcdefgh"), 1, LineTail::kNone), kResultOutOfMemory);
  // An untouched first byte proves that the CR LF was not attempted after the text failed.
  EXPECT_EQ(memory[0], 0xEE);
  // Two units of text and two of line end take exactly the eight bytes there are, so a write that
  // just fits must succeed.
  EXPECT_EQ(WriteTextLine16(plain, vCString(u"ab"), 1, LineTail::kNone), kResultSuccess);
  EXPECT_EQ(std::vector<uint8_t>(memory, memory + 8), (std::vector<uint8_t>{'a', 0, 'b', 0, 13, 0, 10, 0}));

  // The 8-bit writer returns the text's failure at once.
  vCMemFile narrow(&block);
  // Nine bytes don't fit in eight. The 'a' checked next is left from the write before; a CR there
  // would mean that the line end was still written.
  EXPECT_EQ(narrow.WriteLine8(vCString(u"123456789"), 1), kResultOutOfMemory);
  EXPECT_EQ(memory[0], 'a');
}

TEST(TextLinesTest, PairedReaderLineEnds) {
  struct Case {
    std::vector<uint8_t> data;
    std::u16string line;
    int64_t position;
  };
  // Positions are in bytes and include what the reader drops. In the first case the reader must
  // look at the x to know that the CR stands alone, yet stops at 6, before it. In the third the LF
  // is taken with its CR, so the position is 6 although the text has two units.
  const std::vector<Case> cases = {
      {Units(u"ab\rxy"), u"ab\n", 6},
      {Units(u"a\n\rb"), u"a\n", 6},
      {Units(u"a\r\nb"), u"a\n", 6},
      {Units(u"a\nb"), u"a\n", 4},
      {Units(std::u16string(u"ab\0cd", 5)), u"ab", 6},
      {Units(u"ab\r"), u"ab\r", 6},  // a CR that ends the data stays as it is
      {Units(u"abc"), u"abc", 6},
      {{'a', 0, 'b'}, u"a", 3},  // an odd byte at the end is dropped
      {{0xFF, 0xFE, 'a', 0, 13, 0}, u"a\r", 6},
  };
  for (const Case& c : cases) {
    vCMemFile s;
    Load(s, c.data);
    // The old contents show that a successful read replaces the string and does not append to it.
    vCString line(u"previous contents");
    EXPECT_EQ(s.ReadLine(line), kResultSuccess);
    EXPECT_EQ(Str(line), c.line);
    EXPECT_EQ(s.GetPosition(), c.position) << std::string(c.line.begin(), c.line.end());
    EXPECT_EQ(s.GetByteSwap(), 0);
  }
}

TEST(TextLinesTest, PairedReaderFollowsByteOrderMarks) {
  vCMemFile s;
  Load(s, {0xFE, 0xFF, 0x00, 0x61, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x62, 0xFF, 0xFE, 0x63, 0x00});
  vCString line;
  ASSERT_EQ(s.ReadLine(line), kResultSuccess);
  EXPECT_EQ(Str(line), u"a\n");
  EXPECT_EQ(s.GetByteSwap(), 1);
  // The flag stays with the stream until a mark in the machine's order clears it.
  ASSERT_EQ(s.ReadLine(line), kResultSuccess);
  EXPECT_EQ(Str(line), u"bc");
  EXPECT_EQ(s.GetByteSwap(), 0);
}

TEST(TextLinesTest, NulEndedStringReader) {
  vCMemFile s;
  // Eight units, 16 bytes. The first string ends after its NUL at 8, the second is only a NUL and
  // ends at 10, and the third runs to 16, where the missing NUL takes the position on to 18.
  Load(s, Units(std::u16string(u"abc\0\0def", 8)));
  vCString text(u"old");
  ASSERT_EQ(s.ReadString(text), kResultSuccess);
  EXPECT_EQ(Str(text), u"abc");
  EXPECT_EQ(s.GetPosition(), 8);
  ASSERT_EQ(s.ReadString(text), kResultSuccess);
  EXPECT_EQ(Str(text), u"");
  EXPECT_EQ(s.GetPosition(), 10);
  // The last string has no NUL: the position still moves past where it would be.
  ASSERT_EQ(s.ReadString(text), kResultSuccess);
  EXPECT_EQ(Str(text), u"def");
  EXPECT_EQ(s.GetPosition(), 18);
  EXPECT_EQ(s.ReadString(text), kResultFileReadWriteError);

  // When that passes the block's end, the position goes to the last byte and the answer is 16.
  CMemBlock block;
  ASSERT_TRUE(block.SetSize(4, 0));
  std::memcpy(block.data, "x\0y\0", 4);
  vCMemFile exact(&block);
  // Two units fill the four bytes, so stepping over a NUL would need position 6. The text is
  // delivered all the same: with this reader a 16 does not prove that the string was left alone.
  EXPECT_EQ(exact.ReadString(text), kResultFileReadWriteError);
  EXPECT_EQ(Str(text), u"xy");
  EXPECT_EQ(exact.GetPosition(), 3);
}

TEST(TextLinesTest, NulEnded8BitReader) {
  struct Case {
    std::string data;
    std::u16string line;
    int64_t position;
  };
  // A line end comes back as one LF, and a NUL right after it is taken too, hence 5 and not 4 in
  // the first case. The strings with a zero byte need an explicit length, and the last literal is
  // split because a hex escape would swallow the "e" and the "5" that follow.
  const std::vector<Case> cases = {
      {std::string("ab\r\n\0c", 6), u"ab\n", 5},
      {"ab", u"ab", 2},
      {"ab\n\r", u"ab\n", 4},
      {"\r\n", u"\n", 2},
      {"\n", u"\n", 1},
      {std::string("\0x", 2), u"", 1},
      {"Gr\xfc\xdf" "e \x80" "5", kFirst, 8},
  };
  for (const Case& c : cases) {
    vCMemFile s;
    Load(s, std::vector<uint8_t>(c.data.begin(), c.data.end()));
    vCString line(u"old");
    EXPECT_EQ(s.ReadLine8(line), kResultSuccess);
    EXPECT_EQ(Str(line), c.line);
    EXPECT_EQ(s.GetPosition(), c.position) << c.data;
  }
}

TEST(TextLinesTest, TextModeSwitchesMemoryLinesTo8Bits) {
  vCMemFile s;
  // The flag changes what WriteTextLine, ReadLine and ReadString do, so it must be the same when
  // writing and when reading back.
  s.SetTextMode(1);
  ASSERT_EQ(s.WriteTextLine(vCString(u"caf\u00e9"), 1), kResultSuccess);
  ASSERT_EQ(s.WriteTextLine(vCString(u"two"), 1), kResultSuccess);
  ASSERT_EQ(s.WriteTextLine(vCString(u"three"), 0), kResultSuccess);
  EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{'c', 'a', 'f', 0xE9, 13, 10, 0, 't', 'w', 'o', 13, 10, 0, 't', 'h', 'r',
                                            'e', 'e', 0}));
  ASSERT_EQ(s.Rewind(), kResultSuccess);
  vCString line;
  ASSERT_EQ(s.ReadLine(line), kResultSuccess);
  EXPECT_EQ(Str(line), u"caf\u00e9\n");
  ASSERT_EQ(s.ReadString(line), kResultSuccess);
  EXPECT_EQ(Str(line), u"two\n");
  ASSERT_EQ(s.ReadLine8(line), kResultSuccess);
  EXPECT_EQ(Str(line), u"three");
  // The end comes right after the third line: the 8-bit reads take each NUL along with its line,
  // so no empty lines appear between them as they do with 16-bit ReadLine.
  EXPECT_EQ(s.ReadLine(line), kResultFileReadWriteError);
}

TEST(TextLinesTest, LongLinesAreWrittenWhole) {
  const std::u16string long_text(6000, u'\u00e4');
  vCMemFile s;
  ASSERT_EQ(s.WriteLine8(vCString(long_text.c_str()), 1), kResultSuccess);
  // One byte for each of the 6,000 letters, then CR, LF and the zero byte.
  EXPECT_EQ(s.GetLength(), 6003);
  ASSERT_EQ(s.Rewind(), kResultSuccess);
  vCString line;
  ASSERT_EQ(s.ReadLine8(line), kResultSuccess);
  EXPECT_EQ(Str(line), long_text + u"\n");
}

TEST(TextLinesTest, ReadersAnswer17WithoutStorageAnd16AtTheEndLeavingTheString) {
  vCMemFile no_block(nullptr);
  vCMemFile at_end;
  Load(at_end, Units(u"ab"));
  ASSERT_EQ(at_end.SeekToEnd(), kResultSuccess);
  // A failed read moves nothing, so both passes find the second stream still at its end, and the
  // answers must not depend on the text mode.
  for (int32_t text_mode : {0, 1}) {
    no_block.SetTextMode(text_mode);
    at_end.SetTextMode(text_mode);
    vCString line(u"kept");
    EXPECT_EQ(no_block.ReadLine(line), kResultInvalidFile);
    EXPECT_EQ(no_block.ReadString(line), kResultInvalidFile);
    EXPECT_EQ(no_block.ReadLine8(line), kResultInvalidFile);
    EXPECT_EQ(at_end.ReadLine(line), kResultFileReadWriteError);
    EXPECT_EQ(at_end.ReadString(line), kResultFileReadWriteError);
    EXPECT_EQ(at_end.ReadLine8(line), kResultFileReadWriteError);
    EXPECT_EQ(Str(line), u"kept");
  }
  vCString line(u"kept");
  // Called directly, the shared readers must leave the string alone at the end as well, without
  // help from the stream's methods.
  for (Reader reader : {&ReadPairedLine16, &ReadCrEndedLine16, &ReadPairedLine8})
    EXPECT_EQ(reader(at_end, line), kResultFileReadWriteError);
  EXPECT_EQ(Str(line), u"kept");
}

// ---- the shared readers against text made by iconv ----

struct FixtureCase {
  const char* file;
  int32_t byte_swap;  // preset, for text in the other order without a mark
  // What the reader under test returns, so the same file has different lines here for different
  // readers.
  std::vector<std::u16string> lines;
};

TEST(TextLinesTest, PairedReaderOnOutsideText) {
  // CR LF, LF, CR and LF CR must all give these same lines. The third is an empty line, and the
  // last has no line end in the file, so it gets no LF.
  const std::vector<std::u16string> lines = {kFirst + u"\n", u"second\n", u"\n", u"last"};
  const std::vector<FixtureCase> cases = {
      {"utf16le_crlf.txt", 0, lines},     {"utf16le_lf.txt", 0, lines},       {"utf16le_cr.txt", 0, lines},
      {"utf16le_lfcr.txt", 0, lines},     {"utf16le_bom_crlf.txt", 0, lines}, {"utf16be_bom_crlf.txt", 0, lines},
      {"utf16be_crlf.txt", 1, lines},
      {"utf16be_bom_long.txt", 0, {std::u16string(5000, u'x') + u"\n", u"end"}},
  };
  for (const FixtureCase& c : cases) {
    vCMemFile s;
    Load(s, ReadFixture(c.file));
    // Must come before the first read: text in the other byte order without a mark gives the
    // reader nothing to set the flag from.
    s.SetByteSwap(c.byte_swap);
    EXPECT_EQ(AllLines(s, &ReadPairedLine16), c.lines) << c.file;
    EXPECT_EQ(s.IsAtEnd(), 1);
  }
}

TEST(TextLinesTest, CrEndedReaderOnOutsideText) {
  const std::vector<std::u16string> lines = {kFirst, u"second", u"", u"last"};
  // In the LF CR file the first LF comes before its CR and so is text. The empty line gives ""
  // because its LF is the first unit that read looks at. The file with LF alone has no CR to stop
  // at and is one line. The 5,000 letters take 10,000 bytes, so that line needs three pieces of
  // 4,096.
  const std::vector<FixtureCase> cases = {
      {"utf16le_crlf.txt", 0, lines},
      {"utf16le_cr.txt", 0, lines},
      {"utf16le_bom_crlf.txt", 0, lines},
      {"utf16be_bom_crlf.txt", 0, lines},
      {"utf16be_crlf.txt", 1, lines},
      // The LF after a CR is skipped only as the first unit a read looks at.
      {"utf16le_lfcr.txt", 0, {kFirst + u"\n", u"second\n", u"", u"last"}},
      {"utf16le_lf.txt", 0, {kFirst + u"\nsecond\n\nlast"}},
      {"utf16be_bom_long.txt", 0, {std::u16string(5000, u'x'), u"end"}},
  };
  for (const FixtureCase& c : cases) {
    vCMemFile s;
    Load(s, ReadFixture(c.file));
    s.SetByteSwap(c.byte_swap);
    EXPECT_EQ(AllLines(s, &ReadCrEndedLine16), c.lines) << c.file;
  }
}

TEST(TextLinesTest, CrEndedReaderStopsPastTheCR) {
  vCMemFile s;
  Load(s, Units(u"abc\r\nnext"));
  vCString line;
  ASSERT_EQ(ReadCrEndedLine16(s, line), kResultSuccess);
  EXPECT_EQ(Str(line), u"abc");
  // Three units and the CR make 8 bytes; the LF stays unread, and the next call drops it as its
  // first unit.
  EXPECT_EQ(s.GetPosition(), 8);
  ASSERT_EQ(ReadCrEndedLine16(s, line), kResultSuccess);
  EXPECT_EQ(Str(line), u"next");
  EXPECT_EQ(ReadCrEndedLine16(s, line), kResultFileReadWriteError);
}

TEST(TextLinesTest, Paired8BitReaderKeepsTheFirstLineEndByte) {
  vCMemFile s;
  Load(s, ReadFixture("cp1252_crlf.txt"));
  EXPECT_EQ(AllLines(s, &ReadPairedLine8),
            (std::vector<std::u16string>{kFirst + u"\r", u"second\r", u"\r", u"last"}));

  struct Case {
    std::string data;
    std::u16string line;
    int64_t position;
  };
  // The position shows the skipped byte that the text doesn't: "ab\r\nc" gives three characters
  // but stops at 4, while "ab\rc" gives the same three and stops at 3.
  const std::vector<Case> cases = {
      {"ab\r\nc", u"ab\r", 4}, {"ab\n\rc", u"ab\n", 4}, {"ab\rc", u"ab\r", 3},
      {"ab\nc", u"ab\n", 3},   {std::string("ab\0c", 4), u"ab", 3}, {"ab", u"ab", 2},
  };
  for (const Case& c : cases) {
    vCMemFile t;
    Load(t, std::vector<uint8_t>(c.data.begin(), c.data.end()));
    vCString line;
    EXPECT_EQ(ReadPairedLine8(t, line), kResultSuccess);
    EXPECT_EQ(Str(line), c.line);
    EXPECT_EQ(t.GetPosition(), c.position) << c.data;
  }

  // A line longer than a read piece.
  vCMemFile t;
  // The line takes three pieces of 1,024 bytes. The CR stays, which makes 3,001 characters, and
  // the LF is skipped, which makes position 3,002.
  std::string long_line(3000, 'q');
  long_line += "\r\n";
  Load(t, std::vector<uint8_t>(long_line.begin(), long_line.end()));
  vCString line;
  ASSERT_EQ(ReadPairedLine8(t, line), kResultSuccess);
  EXPECT_EQ(line.GetLength(), 3001);
  EXPECT_EQ(t.GetPosition(), 3002);
}

TEST(TextLinesTest, LinesWrittenWithoutNulReadBackThroughTheSharedReaders) {
  vCMemFile s;
  ASSERT_EQ(s.WriteBOM(), kResultSuccess);
  ASSERT_EQ(WriteTextLine16(s, vCString(u"one"), 1, LineTail::kNone), kResultSuccess);
  ASSERT_EQ(WriteTextLine16(s, vCString(u"two"), 1, LineTail::kNone), kResultSuccess);
  // Two bytes of mark, then for each line three units of text and two of line end.
  EXPECT_EQ(s.GetLength(), 2 + 10 + 10);
  ASSERT_EQ(s.Rewind(), kResultSuccess);
  // The LF left after the last CR still makes one more, empty, line.
  EXPECT_EQ(AllLines(s, &ReadCrEndedLine16), (std::vector<std::u16string>{u"one", u"two", u""}));

  vCMemFile n;
  ASSERT_EQ(WriteTextLine8(n, vCString(u"\u00fcber"), 1, LineTail::kNone), kResultSuccess);
  // Without a line end and without a NUL nothing separates this text from whatever is written
  // next.
  ASSERT_EQ(WriteTextLine8(n, vCString(u"end"), 0, LineTail::kNone), kResultSuccess);
  EXPECT_EQ(Bytes(n), (std::vector<uint8_t>{0xFC, 'b', 'e', 'r', 13, 10, 'e', 'n', 'd'}));
}

}  // namespace
