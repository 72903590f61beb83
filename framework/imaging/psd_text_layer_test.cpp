/*
 * Checks how vCPsdIO reads and writes PSD text-layer blocks, in the older "tySh" form and the
 * descriptor-based "TySh" form. Be assembles big-endian bytes, the payload builders turn small
 * structs or descriptors into a whole block, and ReadBlock feeds that through a memory stream into
 * a layer record. The reading tests compare the resulting text, fonts, runs, paragraphs and
 * placement, or damage the bytes and expect a particular error code with the stream no longer than
 * before. The writing tests compare exact bytes, then send written blocks back through the reader.
 */
#include "framework/imaging/psd_io.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/mem_file.h"

namespace {

// ---- building blocks by hand: every number big-endian ----

class Be {
 public:
  Be& U8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  // Splits the value by shifting, so the result does not depend on the host's byte order: 0x1234
  // gives 12, then 34. U32 and F64 are built on this and inherit the order.
  Be& U16(uint16_t v) { return U8(static_cast<uint8_t>(v >> 8)).U8(static_cast<uint8_t>(v)); }
  Be& U32(uint32_t v) { return U16(static_cast<uint16_t>(v >> 16)).U16(static_cast<uint16_t>(v)); }
  Be& F64(double d) {
    uint64_t bits;
    // Copies the bit pattern, as a cast would convert the number instead. The high word goes
    // first, so 1.0 becomes 3F F0 and six zero bytes.
    std::memcpy(&bits, &d, 8);
    return U32(static_cast<uint32_t>(bits >> 32)).U32(static_cast<uint32_t>(bits));
  }
  // Writes exactly four bytes with no length. Shorter codes must be padded with spaces ("Txt "),
  // and of a longer string only the first four characters go out: "bounds" becomes "boun".
  Be& Key(const char* code) { return Raw(code, 4); }
  Be& Raw(const char* data, size_t n) {
    bytes.insert(bytes.end(), data, data + n);
    return *this;
  }
  Be& Append(const Be& other) {
    bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
    return *this;
  }
  // The length has to fit its single byte, so strings may have 255 characters at most.
  Be& Pascal(const std::string& s) { return U8(static_cast<uint8_t>(s.size())).Raw(s.data(), s.size()); }
  // Count of units, then the units.
  Be& Unicode(const std::u16string& s) {
    // The count is in 16-bit units, not bytes, and no terminator is added: u"Hi" gives 00 00 00 02
    // 00 48 00 69.
    U32(static_cast<uint32_t>(s.size()));
    for (char16_t c : s) U16(c);
    return *this;
  }
  // A descriptor id given as a four-character code.
  Be& Id(const char* code) { return U32(0).Key(code); }
  // A descriptor id given as text.
  Be& IdText(const std::string& text) { return U32(static_cast<uint32_t>(text.size())).Raw(text.data(), text.size()); }

  std::vector<uint8_t> bytes;
};

// The caller owns the stream and must delete it.
vCMemFile* StreamOf(const std::vector<uint8_t>& bytes) {
  vCMemFile* stream = new vCMemFile();
  // An empty vector gives an empty stream, which the truncation test uses for its cut at 0 bytes.
  if (!bytes.empty()) stream->WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Writing leaves the position behind the data, so without this the reader would start at the
  // end.
  stream->Seek(0);
  return stream;
}

struct ReadResult {
  ResultCode code;
  int64_t lengthAfter;  // the stream's length after the read: skips must not grow it
};

ReadResult ReadBlock(const std::vector<uint8_t>& payload, vCPsdIO::CLayerRecord& record, uint32_t key) {
  vCMemFile* stream = StreamOf(payload);
  const ResultCode code = vCPsdIO::ReadTextLayerBlock(*stream, record, key);
  // Has to be taken before the stream is deleted. The record belongs to the caller and is examined
  // after the stream is gone.
  const int64_t length = stream->GetLength();
  delete stream;
  return {code, length};
}

std::u16string TextOf(const CRichText& rich) {
  // Passes the length explicitly, so a zero unit inside the text would show up in a comparison
  // instead of ending it early.
  return std::u16string(rich.text.c_str(), static_cast<size_t>(rich.text.GetLength()));
}

// ---- the older type-tool form ----

struct Face {
  // The number by which Style::face refers to this face. It is a label chosen by the block, not an
  // index into the list.
  int16_t mark;
  std::string family;
  std::string style;
  // How many four-byte axis values follow the face. The reader has to step over them to find the
  // next face or the style table.
  uint32_t axes = 0;
};
struct Style {
  int16_t mark;
  // Holds a Face::mark. Line::marks refers to Style::mark in the same way, so a character reaches
  // its font in two lookups.
  int16_t face;
  double size;
};
struct Line {
  uint16_t alignment;
  std::u16string text;
  // Must be at least as long as text, because TypeToolPayload indexes both with the same position.
  std::vector<int16_t> marks;  // one style mark per character
};
struct TypeTool {
  // The first four numbers are the matrix, the last two the position. The default is the identity,
  // which leaves sizes as they are.
  double transform[6] = {1, 0, 0, 1, 0, 0};
  std::vector<Face> faces;
  std::vector<Style> styles;
  std::vector<Line> lines;
  uint16_t space = 0;
  uint16_t components[4] = {0, 0, 0, 0};
};

// A whole "tySh" payload, from its version to the anti-alias byte.
std::vector<uint8_t> TypeToolPayload(const TypeTool& t) {
  Be b;
  b.U16(1);
  for (double v : t.transform) b.F64(v);
  // The 6 is the version of the font information, separate from the block version 1 above. The
  // reader checks both.
  b.U16(6).U16(static_cast<uint16_t>(t.faces.size()));
  for (const Face& f : t.faces) {
    b.U16(static_cast<uint16_t>(f.mark)).U32(0);
    // Three names in a row: full, family and style, such as "Arial-Black", "Arial", "Black".
    // Without a style the full name is the bare family and the third string is a lone zero byte.
    b.Pascal(f.style.empty() ? f.family : f.family + "-" + f.style).Pascal(f.family).Pascal(f.style);
    b.U16(0).U32(f.axes);
    for (uint32_t i = 0; i < f.axes; ++i) b.U32(0x12345678);
  }
  b.U16(static_cast<uint16_t>(t.styles.size()));
  for (const Style& s : t.styles) {
    b.U16(static_cast<uint16_t>(s.mark)).U16(static_cast<uint16_t>(s.face));
    // Sizes are 16.16 fixed point: 18.5 * 65536 = 1212416, or 00 12 80 00.
    b.U32(static_cast<uint32_t>(std::lround(s.size * 65536)));
    // Non-zero filler, so a reader that took one of these words for the size would give a plainly
    // wrong number.
    for (int i = 0; i < 4; ++i) b.U32(0xAAAAAAAA);  // tracking, kerning, leading, base shift
    b.U8(1).U8(0);
  }
  uint32_t characters = 0;
  // The text header carries the total over all lines, line ends included: "ab\r" and "cd" make 5.
  // Each line then repeats its own count.
  for (const Line& l : t.lines) characters += static_cast<uint32_t>(l.text.size());
  b.U16(0).U32(0x0000FFFF).U32(characters).U32(0).U32(0).U32(0).U32(0);
  b.U16(static_cast<uint16_t>(t.lines.size()));
  for (const Line& l : t.lines) {
    // A line head is 8 bytes and each character 4, its unit and then its style mark. The bounds
    // test computes an offset from these sizes.
    b.U32(static_cast<uint32_t>(l.text.size())).U16(0).U16(l.alignment);
    for (size_t i = 0; i < l.text.size(); ++i) b.U16(l.text[i]).U16(static_cast<uint16_t>(l.marks[i]));
  }
  // The colour tail is 11 bytes: the space, four components and the anti-alias byte.
  b.U16(t.space);
  for (uint16_t c : t.components) b.U16(c);
  b.U8(1);
  return b.bytes;
}

// One face of the style, one style, one line "x".
TypeTool SingleRun(const std::string& style) {
  TypeTool t;
  // Mark 3 differs from the face's index 0, so a reader that used the mark as an index would not
  // find the font.
  t.faces = {{3, "Arial", style}};
  t.styles = {{1, 3, 12}};
  t.lines = {{0, u"x", {1}}};
  return t;
}

TEST(PsdTextLayer, TypeToolBlockGivesFontsRunsParagraphsAndColour) {
  TypeTool t;
  t.transform[4] = 5.5;
  t.transform[5] = -7;
  // The second face has two axis values, so the styles are only found if those eight bytes are
  // skipped.
  t.faces = {{7, "Arial", "Black"}, {9, "Times", "Regular", 2}};
  t.styles = {{1, 7, 12}, {2, 9, 18.5}};
  // Style marks along the text are 1 1 2 | 2 1. The style therefore changes at characters 2 and 4,
  // and the line break at 3 falls inside the middle run.
  t.lines = {{0xFFFF, u"ab\r", {1, 1, 2}}, {1, u"cd", {2, 1}}};
  t.space = 0;
  t.components[0] = 0x1234;
  t.components[1] = 0x5678;
  t.components[2] = 0x9ABC;

  vCPsdIO::CLayerRecord record;
  ASSERT_EQ(ReadBlock(TypeToolPayload(t), record, PsdKey("tySh")).code, kResultSuccess);
  ASSERT_NE(record.text, nullptr);
  CRichText& rich = record.text->richText;
  EXPECT_EQ(TextOf(rich), u"ab\rcd");

  ASSERT_EQ(rich.fonts.count, 2);
  EXPECT_TRUE(rich.fonts.data[0].faceName == u"Arial");
  EXPECT_TRUE(rich.fonts.data[1].faceName == u"Times");

  // The second line starts with the style the first ended with: no new run.
  struct Expected {
    int32_t start, font;
    float size;
    uint8_t bold;
  };
  const Expected runs[] = {{0, 0, 12, 1}, {2, 1, 18.5f, 0}, {4, 0, 12, 1}};
  ASSERT_EQ(rich.runs.count, 3);
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rich.runs.data[i].start, runs[i].start);
    EXPECT_EQ(rich.runs.data[i].font, runs[i].font);
    EXPECT_FLOAT_EQ(rich.runs.data[i].size, runs[i].size);
    EXPECT_EQ(rich.runs.data[i].bold, runs[i].bold);
    // Each 16-bit component is reduced to its high byte: 1234, 5678 and 9ABC become 12, 56 and 9A.
    EXPECT_EQ(rich.runs.data[i].colour, 0xFF12569Au);  // one colour for all, opaque
  }

  ASSERT_EQ(rich.paragraphs.count, 2);
  EXPECT_EQ(rich.paragraphs.data[0].start, 0);
  // The stored alignment 0xFFFF is read as 2, while 1 on the second line stays 1. Paragraph starts
  // count characters over the whole text, so the second begins at 3.
  EXPECT_EQ(rich.paragraphs.data[0].alignment, 2);
  EXPECT_EQ(rich.paragraphs.data[1].start, 3);
  EXPECT_EQ(rich.paragraphs.data[1].alignment, 1);

  EXPECT_FLOAT_EQ(record.text->x, 5.5f);
  EXPECT_FLOAT_EQ(record.text->y, -7.0f);
  EXPECT_FLOAT_EQ(record.text->rotation, 0.0f);
}

// Flags come from words found inside the style name. Black, heavy and bold all set bold, oblique
// and italic both set italic, and a longer name such as SemiBold or Underlined still counts.
TEST(PsdTextLayer, StyleNamesGiveFlags) {
  struct Case {
    const char* style;
    uint8_t bold, italic, underline;
  };
  const Case cases[] = {
      {"Black", 1, 0, 0},      {"HEAVY", 1, 0, 0},         {"SemiBold", 1, 0, 0},
      {"Oblique", 0, 1, 0},    {"Italic", 0, 1, 0},        {"Underlined", 0, 0, 1},
      {"Bold Italic", 1, 1, 0}, {"BoldObliqueUnderline", 1, 1, 1}, {"Regular", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    vCPsdIO::CLayerRecord record;
    ASSERT_EQ(ReadBlock(TypeToolPayload(SingleRun(c.style)), record, PsdKey("tySh")).code, kResultSuccess);
    ASSERT_EQ(record.text->richText.runs.count, 1);
    const CRichText::CCharProp& run = record.text->richText.runs.data[0];
    EXPECT_EQ(run.bold, c.bold);
    EXPECT_EQ(run.italic, c.italic);
    EXPECT_EQ(run.underline, c.underline);
  }
}

TEST(PsdTextLayer, TypeToolColourSpacesAreOpaque) {
  // Components are 16-bit whatever the space. For CMYK, black is added to each ink and the sum
  // stops at full: green is 65535 - 0x4000 - 0x4000 = 0x7FFF, giving 7F, and red ends at 0. In
  // space 5 the second component is the saturation and the third the lightness. An unknown space
  // gives opaque black instead of an error.
  struct Case {
    const char* name;
    uint16_t space;
    uint16_t c[4];
    uint32_t colour;
  };
  const Case cases[] = {
      {"RGB", 0, {0xFF00, 0x80FF, 0x0100, 0}, 0xFFFF8001u},
      {"HSB red", 1, {0, 65535, 65535, 0}, 0xFFFF0000u},
      {"CMYK white", 2, {0, 0, 0, 0}, 0xFFFFFFFFu},
      {"CMYK cyan plus black", 2, {65535, 0x4000, 0, 0x4000}, 0xFF007FBFu},
      {"Lab white", 3, {65535, 0, 0, 0}, 0xFFFFFFFFu},
      {"grey", 4, {0x80FF, 0, 0, 0}, 0xFF808080u},
      {"HLS without saturation", 5, {12345, 0, 32768, 0}, 0xFF808080u},
      {"HLS red", 5, {0, 65535, 32768, 0}, 0xFFFF0000u},
      {"XYZ black", 6, {0, 0, 0, 0}, 0xFF000000u},
      {"unknown space", 9, {65535, 65535, 65535, 65535}, 0xFF000000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TypeTool t = SingleRun("");
    t.space = c.space;
    std::memcpy(t.components, c.c, sizeof(c.c));
    vCPsdIO::CLayerRecord record;
    ASSERT_EQ(ReadBlock(TypeToolPayload(t), record, PsdKey("tySh")).code, kResultSuccess);
    ASSERT_EQ(record.text->richText.runs.count, 1);
    // The hex print matters on failure, since the macro itself shows both colours in decimal.
    EXPECT_EQ(record.text->richText.runs.data[0].colour, c.colour) << std::hex << record.text->richText.runs.data[0].colour;
  }
}

TEST(PsdTextLayer, TransformGivesPlacementRotationAndScale) {
  struct Case {
    double m[6];
    // Rotation is a fraction of a full turn, so 0.25 is a quarter. The matrix scale goes into the
    // font size: SingleRun's 12 becomes 24 at scale 2 and 36 at scale 3.
    float x, y, rotation, size;
  };
  const Case cases[] = {
      {{2, 0, 0, 2, 10, 20}, 10, 20, 0, 24},
      {{0, -1, 1, 0, 0, 0}, 0, 0, 0.25f, 12},
      {{0, 1, -1, 0, 0, 0}, 0, 0, 0.75f, 12},
      {{-1, 0, 0, -1, 0, 0}, 0, 0, 0.5f, 12},
      // Scaled and turned half way: the scale does not change the angle.
      {{-2, 0, 0, -2, 0, 0}, 0, 0, 0.5f, 24},
      {{0, 3, -3, 0, 1, 2}, 1, 2, 0.75f, 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.m[0] << " " << c.m[1] << " " << c.m[2] << " " << c.m[3]);
    TypeTool t = SingleRun("");
    std::memcpy(t.transform, c.m, sizeof(c.m));
    vCPsdIO::CLayerRecord record;
    ASSERT_EQ(ReadBlock(TypeToolPayload(t), record, PsdKey("tySh")).code, kResultSuccess);
    EXPECT_FLOAT_EQ(record.text->x, c.x);
    EXPECT_FLOAT_EQ(record.text->y, c.y);
    EXPECT_NEAR(record.text->rotation, c.rotation, 1e-6f);
    EXPECT_FLOAT_EQ(record.text->richText.runs.data[0].size, c.size);
  }
}

TEST(PsdTextLayer, VersionsThatDoNotMatchAreLeftAlone) {
  // Block version 2: the record gets no text.
  std::vector<uint8_t> payload = TypeToolPayload(SingleRun(""));
  // Offset 1 is the low byte of the big-endian block version. A mismatch is a success without
  // text, so callers have to test record.text for null.
  payload[1] = 2;
  vCPsdIO::CLayerRecord untouched;
  EXPECT_EQ(ReadBlock(payload, untouched, PsdKey("tySh")).code, kResultSuccess);
  EXPECT_EQ(untouched.text, nullptr);

  // Font-information version 5: text data, but nothing read into it.
  payload = TypeToolPayload(SingleRun(""));
  // Two version bytes and six doubles (48) come first, so this is the low byte of the
  // font-information version.
  payload[2 + 48 + 1] = 5;
  vCPsdIO::CLayerRecord empty;
  EXPECT_EQ(ReadBlock(payload, empty, PsdKey("tySh")).code, kResultSuccess);
  ASSERT_NE(empty.text, nullptr);
  EXPECT_EQ(empty.text->richText.text.GetLength(), 0);
}

// An empty face or style table ends the read with kResultOutOfMemory, unlike the oversized counts
// in the next test, which give kResultInvalidFile.
TEST(PsdTextLayer, TypeToolWithoutFacesOrStylesFails) {
  TypeTool no_faces = SingleRun("");
  no_faces.faces.clear();
  vCPsdIO::CLayerRecord a;
  EXPECT_EQ(ReadBlock(TypeToolPayload(no_faces), a, PsdKey("tySh")).code, kResultOutOfMemory);

  TypeTool no_styles = SingleRun("");
  no_styles.styles.clear();
  vCPsdIO::CLayerRecord b;
  EXPECT_EQ(ReadBlock(TypeToolPayload(no_styles), b, PsdKey("tySh")).code, kResultOutOfMemory);
}

TEST(PsdTextLayer, TypeToolCountsAndLengthsAreBoundedByTheData) {
  const size_t faces_at = 2 + 48 + 2;  // behind version, transform and font version
  struct Case {
    const char* name;
    size_t offset;  // where the bytes go in the payload of SingleRun("Bold")
    std::vector<uint8_t> bytes;
  };
  // Offsets follow the layout of one face: count 2, mark 2, type 4, then "Arial-Bold", "Arial" and
  // "Bold" with their length bytes (11, 6, 5) and script 2. The axis count 0x40000000 times four
  // bytes is 2^32, which would wrap to 0 in 32 bits and slip past a size check done there.
  const Case cases[] = {
      {"face count", faces_at, {0xFF, 0xFF}},
      {"font name length", faces_at + 2 + 2 + 4, {0xFF}},
      {"axis count", faces_at + 2 + 2 + 4 + 11 + 6 + 5 + 2, {0x40, 0x00, 0x00, 0x00}},
      {"style count", faces_at + 2 + 2 + 4 + 11 + 6 + 5 + 2 + 4, {0x7F, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> payload = TypeToolPayload(SingleRun("Bold"));
    // Overwrites in place without changing the size, so the expected stream length stays that of
    // the intact payload.
    std::memcpy(payload.data() + c.offset, c.bytes.data(), c.bytes.size());
    vCPsdIO::CLayerRecord record;
    const ReadResult result = ReadBlock(payload, record, PsdKey("tySh"));
    EXPECT_EQ(result.code, kResultInvalidFile);
    EXPECT_EQ(result.lengthAfter, static_cast<int64_t>(payload.size()));
  }

  // A line claiming more characters than remain.
  std::vector<uint8_t> payload = TypeToolPayload(SingleRun(""));
  const size_t line_at = payload.size() - 11 - 4 - 8;  // colour 11, one character 4, line head 8
  // Changes the high byte of the count, turning 1 into 0x10000001.
  payload[line_at] = 0x10;
  vCPsdIO::CLayerRecord record;
  EXPECT_EQ(ReadBlock(payload, record, PsdKey("tySh")).code, kResultInvalidFile);
}

TEST(PsdTextLayer, EveryTruncatedTypeToolBlockFailsCleanly) {
  TypeTool t = SingleRun("Italic");
  // One axis value and two lines make the cuts fall inside an axis list and between lines as well.
  t.faces[0].axes = 1;
  t.lines = {{0, u"ab", {1, 1}}, {0, u"c", {1}}};
  const std::vector<uint8_t> payload = TypeToolPayload(t);
  // Stops one short of the full size, so even a block lacking just its last byte, the anti-alias
  // flag, has to fail.
  for (size_t n = 0; n < payload.size(); ++n) {
    SCOPED_TRACE(n);
    vCPsdIO::CLayerRecord record;
    const ReadResult result = ReadBlock(std::vector<uint8_t>(payload.begin(), payload.begin() + static_cast<long>(n)),
                                        record, PsdKey("tySh"));
    // Either code will do, as a cut may hit a plain read or a check of a count against the
    // remaining bytes.
    EXPECT_TRUE(result.code == kResultFileReadWriteError || result.code == kResultInvalidFile) << result.code;
    EXPECT_EQ(result.lengthAfter, static_cast<int64_t>(n));
  }
}

// ---- descriptors and the newer form ----

std::vector<uint8_t> SimpleEngineData(const std::u16string& text) {
  std::vector<uint8_t> d;
  // The text string opens with the byte order mark FE FF, and its units follow high byte first.
  const std::string head = "\n\n<<\n\t/EngineDict\n\t<<\n\t\t/Editor\n\t\t<<\n\t\t\t/Text (\xFE\xFF";
  d.insert(d.end(), head.begin(), head.end());
  for (char16_t c : text) {
    // Units go in unescaped, so the text should not contain a closing parenthesis, the byte that
    // ends the string.
    d.push_back(static_cast<uint8_t>(c >> 8));
    d.push_back(static_cast<uint8_t>(c));
  }
  const std::string tail = ")\n\t\t>>\n\t>>\n>>\n";
  d.insert(d.end(), tail.begin(), tail.end());
  return d;
}

// The items of a text descriptor that come before the engine data in Photoshop's
// files: one of every type the walk reads past.
Be TextItemsBeforeEngineData() {
  // Adds ten items. Descriptor() takes its count from the caller, so a change here must also
  // change the 12 in the test that adds two more.
  Be b;
  b.Id("Txt ").Key("TEXT").Unicode(u"Hello\r");
  b.Id("textGridding").Key("enum").Id("textGridding").Id("None");
  b.IdText("Ornt").Key("enum").Id("Ornt").Id("Hrzn");
  b.Id("TextIndex").Key("long").U32(0);
  b.Id("Opct").Key("UntF").Key("#Prc").F64(100);
  b.Id("Scl ").Key("doub").F64(1.5);
  b.Id("Vsbl").Key("bool").U8(1);
  b.Id("Clr ").Key("type").Unicode(u"").Id("RGBC");
  // The 4 counts the reference forms that follow: prop, Clss, Enmr and rele.
  b.Id("null").Key("obj ").U32(4);
  b.Key("prop").Unicode(u"").Id("Lyr ").Id("Nm  ");
  b.Key("Clss").Unicode(u"").Id("Lyr ");
  b.Key("Enmr").Unicode(u"").Id("Lyr ").Id("Ordn").Id("Trgt");
  b.Key("rele").Unicode(u"").Id("Lyr ").U32(3);
  // A nested descriptor: bounds with four unit values.
  b.Id("bounds").Key("Objc").Unicode(u"").Id("bounds").U32(4);
  for (const char* side : {"Left", "Top ", "Rght", "Btom"}) b.Id(side).Key("UntF").Key("#Pnt").F64(-3.5);
  return b;
}

// The item count is written as given and not checked against the body, so the caller has to keep
// the two in step.
Be Descriptor(const char* class_id, uint32_t items, const Be& body) {
  Be b;
  b.Unicode(u"").Id(class_id).U32(items).Append(body);
  return b;
}

// The warp descriptor follows the text descriptor and is walked too, so TySh() needs a well-formed
// one by default.
Be PlainWarp() {
  return Descriptor("warp", 2, Be().Id("warpStyle").Key("enum").Id("warpStyle").Id("warpNone")
                                   .Id("warpValue").Key("doub").F64(0));
}

// A "TySh" payload: version, transform, the text descriptor and a warp descriptor.
std::vector<uint8_t> TySh(const Be& text_descriptor, double tx = 0, double ty = 0, const Be& warp = PlainWarp()) {
  Be b;
  b.U16(1).F64(1).F64(0).F64(0).F64(1).F64(tx).F64(ty);
  b.U16(50).U32(16).Append(text_descriptor);
  b.U16(1).U32(16).Append(warp);
  return b.bytes;
}

Be EngineItem(const std::vector<uint8_t>& data) {
  Be b;
  // The data is prefixed with its own byte length, which is what the raw-data test falsifies.
  b.Id("EngineData").Key("tdta").U32(static_cast<uint32_t>(data.size()));
  b.bytes.insert(b.bytes.end(), data.begin(), data.end());
  return b;
}

TEST(PsdTextLayer, TyShBlockReadsTheEngineDataOfItsTextDescriptor) {
  // Items carry no overall length, so the walk must know the size of every type here. One wrong
  // size would put it out of step before the engine data.
  Be items = TextItemsBeforeEngineData();
  items.Append(EngineItem(SimpleEngineData(u"Hello\r")));
  items.Id("Wrpt").Key("long").U32(1);  // an item after the engine data
  vCPsdIO::CLayerRecord record;
  ASSERT_EQ(ReadBlock(TySh(Descriptor("TxLr", 12, items), 40, 60), record, PsdKey("TySh")).code, kResultSuccess);
  ASSERT_NE(record.text, nullptr);
  EXPECT_EQ(TextOf(record.text->richText), u"Hello\r");
  EXPECT_FLOAT_EQ(record.text->x, 40);
  EXPECT_FLOAT_EQ(record.text->y, 60);
}

// A list cannot be stepped over, so the walk ends there without an error. The record has its text
// object, but the engine data behind the list is not reached and the text stays empty.
TEST(PsdTextLayer, TyShWalkStopsAtAnItemItDoesNotRead) {
  Be items;
  items.Id("Txt ").Key("VlLs").U32(1).Key("long").U32(5);  // a list
  items.Append(EngineItem(SimpleEngineData(u"never")));
  vCPsdIO::CLayerRecord record;
  EXPECT_EQ(ReadBlock(TySh(Descriptor("TxLr", 2, items)), record, PsdKey("TySh")).code, kResultSuccess);
  EXPECT_EQ(record.text->richText.text.GetLength(), 0);
}

// Two different errors: engine data that is complete but too short gives
// kResultFileReadWriteError, a length beyond the block gives kResultInvalidFile.
TEST(PsdTextLayer, TyShRawDataIsChecked) {
  // Engine data too short to be any.
  vCPsdIO::CLayerRecord short_data;
  Be tiny;
  tiny.Id("EngineData").Key("tdta").U32(9).Raw("<<>>     ", 9);
  EXPECT_EQ(ReadBlock(TySh(Descriptor("TxLr", 1, tiny)), short_data, PsdKey("TySh")).code, kResultFileReadWriteError);

  // A raw-data length past the block, under either class, refused without
  // growing the stream.
  const Be huge_raw = Be().Id("raw ").Key("tdta").U32(0x7FFFFFF0u);
  struct Case {
    const char* name;
    Be text;
    Be warp;
  };
  // The length 0x7FFFFFF0 is still positive as a signed 32-bit number, but adding just 16 to it
  // overflows. In the second case the text descriptor is a harmless single number, so that the
  // walk gets as far as the warp.
  const Case cases[] = {
      {"engine data", Descriptor("TxLr", 1, huge_raw), PlainWarp()},
      {"raw data of the warp", Descriptor("TxLr", 1, Be().Id("long").Key("long").U32(0)),
       Descriptor("warp", 1, huge_raw)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> payload = TySh(c.text, 0, 0, c.warp);
    vCPsdIO::CLayerRecord record;
    const ReadResult result = ReadBlock(payload, record, PsdKey("TySh"));
    EXPECT_EQ(result.code, kResultInvalidFile);
    EXPECT_EQ(result.lengthAfter, static_cast<int64_t>(payload.size()));
  }
}

TEST(PsdTextLayer, DeeplyNestedDescriptorsAreRefused) {
  Be inner = Descriptor("null", 1, Be().Id("long").Key("long").U32(1));
  // Each round wraps the previous descriptor in a one-item object, giving 101 levels. The depth
  // has to be limited because the nesting is dictated by the data.
  for (int depth = 0; depth < 100; ++depth) {
    inner = Descriptor("null", 1, Be().Id("nest").Key("Objc").Append(inner));
  }
  vCPsdIO::CLayerRecord record;
  EXPECT_EQ(ReadBlock(TySh(inner), record, PsdKey("TySh")).code, kResultInvalidFile);

  // A moderate nesting is walked.
  Be shallow = Descriptor("TxLr", 1, Be().Id("nest").Key("Objc").Append(
                                         Descriptor("null", 1, EngineItem(SimpleEngineData(u"deep")))));
  vCPsdIO::CLayerRecord ok;
  // Engine data is also picked up from a descriptor nested inside the text descriptor, not just
  // from its top level.
  EXPECT_EQ(ReadBlock(TySh(shallow), ok, PsdKey("TySh")).code, kResultSuccess);
  EXPECT_EQ(TextOf(ok.text->richText), u"deep");
}

TEST(PsdTextLayer, ReadUnicodeString) {
  struct Case {
    const char* name;
    // Held by value: the chained calls return a reference to a temporary that is gone once the
    // initialiser ends.
    Be data;
    int32_t maximum;
    ResultCode code;
    std::u16string text;  // the target starts as "old"
  };
  // Every failing case leaves "old" in the target, so nothing is assigned before the string has
  // been accepted. A count of 200 passes the maximum of 255 and is refused only because one unit
  // remains.
  const Case cases[] = {
      {"two units", Be().Unicode(u"Hi"), 255, kResultSuccess, u"Hi"},
      {"cut at a zero unit", Be().U32(3).U16('a').U16(0).U16('b'), 255, kResultSuccess, u"a"},
      {"count 0 leaves the target", Be().U32(0), 255, kResultSuccess, u"old"},
      {"above the maximum", Be().Unicode(u"abc"), 2, kResultFileReadWriteError, u"old"},
      {"more units than remain", Be().U32(200).U16('a'), 255, kResultInvalidFile, u"old"},
      {"a count cut short", Be().U16(0), 255, kResultFileReadWriteError, u"old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vCMemFile* stream = StreamOf(c.data.bytes);
    vCString target(u"old");
    EXPECT_EQ(vCPsdIO::ReadUnicodeString(*stream, target, c.maximum), c.code);
    EXPECT_EQ(std::u16string(target.c_str()), c.text);
    delete stream;
  }
}

TEST(PsdTextLayer, ReadDescriptorId) {
  char text[256];
  // Starts at 99 so that the 0 stored for a text id is seen to be written.
  uint32_t code = 99;

  // Three ids in a row. A four-character id sets code and empties text, a text id sets text and
  // zeroes code, so a caller can tell the forms apart.
  vCMemFile* stream = StreamOf(Be().Id("TxLr").IdText("textKey").U32(300).bytes);
  ASSERT_EQ(vCPsdIO::ReadDescriptorId(*stream, code, text), kResultSuccess);
  EXPECT_EQ(code, PsdKey("TxLr"));
  EXPECT_STREQ(text, "");
  ASSERT_EQ(vCPsdIO::ReadDescriptorId(*stream, code, text), kResultSuccess);
  EXPECT_EQ(code, 0u);
  EXPECT_STREQ(text, "textKey");
  // A length of 300 with nothing behind it.
  EXPECT_EQ(vCPsdIO::ReadDescriptorId(*stream, code, text), kResultInvalidFile);
  delete stream;

  // An id of 256 bytes or more is skipped.
  std::vector<uint8_t> skipped = Be().U32(256).bytes;
  // The buffer holds 255 characters and a terminator, so 256 no longer fit. Reading "next"
  // correctly afterwards shows that exactly 256 bytes were skipped.
  skipped.resize(skipped.size() + 256, 'x');
  Be after;
  after.Id("next");
  skipped.insert(skipped.end(), after.bytes.begin(), after.bytes.end());
  stream = StreamOf(skipped);
  ASSERT_EQ(vCPsdIO::ReadDescriptorId(*stream, code, text), kResultSuccess);
  EXPECT_STREQ(text, "");
  ASSERT_EQ(vCPsdIO::ReadDescriptorId(*stream, code, text), kResultSuccess);
  EXPECT_EQ(code, PsdKey("next"));
  delete stream;
}

TEST(PsdTextLayer, ReadDescriptorHeader) {
  struct Case {
    const char* name;
    Be data;
    uint32_t expected;
    ResultCode code;
  };
  // An expected class of 0 accepts any class. Otherwise the id must be in four-character form:
  // "Grdn" spelled as a text id is refused. The data begins with the type key, which Descriptor()
  // does not write.
  const Case cases[] = {
      {"expected class", Be().Key("Objc").Unicode(u"Grad").Id("Grdn").U32(5), PsdKey("Grdn"), kResultSuccess},
      {"any class", Be().Key("Objc").Unicode(u"Grad").Id("Clrt").U32(5), 0, kResultSuccess},
      {"not an object", Be().Key("VlLs").Unicode(u"Grad").Id("Grdn").U32(5), PsdKey("Grdn"), kResultInvalidFile},
      {"another class", Be().Key("Objc").Unicode(u"Grad").Id("TrnS").U32(5), PsdKey("Grdn"), kResultInvalidFile},
      {"class as text", Be().Key("Objc").Unicode(u"Grad").IdText("Grdn").U32(5), PsdKey("Grdn"), kResultInvalidFile},
      {"too many items", Be().Key("Objc").Unicode(u"Grad").Id("Grdn").U32(32001), PsdKey("Grdn"), kResultInvalidFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vCMemFile* stream = StreamOf(c.data.bytes);
    vCString name;
    char text[256];
    int32_t items = -1;
    EXPECT_EQ(vCPsdIO::ReadDescriptorHeader(*stream, name, c.expected, text, items), c.code);
    if (c.code == kResultSuccess) {
      EXPECT_TRUE(name == u"Grad");
      EXPECT_EQ(items, 5);
    }
    delete stream;
  }
}

// ---- writing ----

std::vector<uint8_t> BytesOf(vCMemFile& stream) {
  const uint8_t* data = stream.GetBlock()->data;
  return std::vector<uint8_t>(data, data + stream.GetLength());
}

CRichText::CCharProp MakeRun(int32_t start, int32_t font, float size, uint8_t bold, uint8_t italic, uint8_t underline,
                         uint32_t colour) {
  CRichText::CCharProp run;
  run.start = start;
  run.font = font;
  run.size = size;
  run.bold = bold;
  run.italic = italic;
  run.underline = underline;
  run.colour = colour;
  return run;
}

void AddFont(CRichText& rich, const char16_t* name) {
  CRichText::CFontProp font;
  // The id equals the font's index, so the order of AddFont calls decides which number a run must
  // use.
  font.id = rich.fonts.count;
  font.faceName = name;
  rich.AppendFontProp(font);
}

TEST(PsdTextLayer, TypeToolPayloadBytes) {
  CRichText rich;
  // The newline is written as a carriage return that belongs to the first line, giving lines of 3
  // and 1 characters.
  rich.AppendText(u"ab\nc");
  AddFont(rich, u"Arial");
  rich.ApplyCharProps(MakeRun(0, 0, 16, 0, 0, 0, 0xFFFF0000u), false);
  CRichText::CParaProp centred;
  centred.alignment = 1;
  rich.ApplyParaProps(centred, false);

  vCMemFile stream;
  // Output begins at the font information; the block version and transform are not part of it.
  // Marks are the index plus one, so font 0 appears as mark 1.
  ASSERT_EQ(vCPsdIO::WriteTypeToolData(stream, rich), kResultSuccess);
  const std::vector<uint8_t> expected = {
      // fonts: version 6, one face: mark 1, type 0, "Arial", "Arial", "", script 0, no axes
      0x00, 0x06, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
      0x05, 'A', 'r', 'i', 'a', 'l', 0x05, 'A', 'r', 'i', 'a', 'l', 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      // styles: one: mark 1, face 1, size 16.0 in 16.16, sixteen zero bytes, auto kern 1, rotate 0
      0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x10, 0x00, 0x00,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00,
      // text: type 0, scaling 00 00 FF FF, 4 characters, four zero words, 2 lines
      0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x04,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x02,
      // line 1: 3 characters, orientation 0, alignment 1; a b CR, each with style 1
      0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01,
      0x00, 'a', 0x00, 0x01, 0x00, 'b', 0x00, 0x01, 0x00, 0x0D, 0x00, 0x01,
      // line 2: 1 character: c
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 'c', 0x00, 0x01,
      // colour: RGB, red 255 * 257, green 0, blue 0, 0; anti-alias 1
      0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
  };
  EXPECT_EQ(BytesOf(stream), expected);
}

// Italic is written as "Oblique", a word the reader also takes for italic, so the flag survives a
// round trip.
TEST(PsdTextLayer, WrittenFaceNamesCarryTheStyle) {
  struct Case {
    uint8_t bold, italic, underline;
    const char* full;
    const char* style;
  };
  const Case cases[] = {
      {1, 1, 0, "Times-BoldOblique", "BoldOblique"},
      {0, 0, 1, "Times-Underline", "Underline"},
      {1, 1, 1, "Times-BoldObliqueUnderline", "BoldObliqueUnderline"},
      {0, 0, 0, "Times", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.full);
    CRichText rich;
    rich.AppendText(u"x");
    AddFont(rich, u"Times");
    rich.ApplyCharProps(MakeRun(0, 0, 16, c.bold, c.italic, c.underline, 0xFF000000u), false);
    vCMemFile stream;
    ASSERT_EQ(vCPsdIO::WriteTypeToolData(stream, rich), kResultSuccess);
    const std::vector<uint8_t> bytes = BytesOf(stream);
    // version 2, count 2, mark 2, type 4: the three Pascal strings follow
    size_t at = 10;
    // Each call reads one string and moves on, so the three checks must stay in this order.
    // "Times-BoldOblique" has 17 characters and takes at from 10 to 28.
    auto pascal = [&]() {
      const size_t n = bytes[at];
      std::string s(bytes.begin() + static_cast<long>(at + 1), bytes.begin() + static_cast<long>(at + 1 + n));
      at += 1 + n;
      return s;
    };
    EXPECT_EQ(pascal(), c.full);
    EXPECT_EQ(pascal(), "Times");
    EXPECT_EQ(pascal(), c.style);
  }
}

TEST(PsdTextLayer, RecordWithoutTextWritesNothing) {
  vCPsdIO::CLayerRecord record;
  vCMemFile stream;
  EXPECT_EQ(vCPsdIO::WriteTextLayerBlock(stream, record), kResultSuccess);
  EXPECT_EQ(stream.GetLength(), 0);
}

// Writes the record's block and reads it back into a fresh record, the stream
// positioned behind "8BIM", key and length as the layer reader leaves it.
void RoundTrip(vCPsdIO::CLayerRecord& written, vCPsdIO::CLayerRecord& read) {
  vCMemFile stream;
  stream.WriteRaw("head", 4);  // the block need not start the stream
  ASSERT_EQ(vCPsdIO::WriteTextLayerBlock(stream, written), kResultSuccess);
  const std::vector<uint8_t> bytes = BytesOf(stream);
  ASSERT_GT(bytes.size(), 16u);
  EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 12), "8BIMtySh");
  // The casts come before the shifts, since a byte of 0x80 or more shifted by 24 would not fit a
  // signed int.
  const uint32_t length = (uint32_t{bytes[12]} << 24) | (uint32_t{bytes[13]} << 16) | (uint32_t{bytes[14]} << 8) | bytes[15];
  // Four bytes each for "head", "8BIM", the key and the length put the payload at 16, and the
  // length must cover all of it.
  EXPECT_EQ(length, bytes.size() - 16);
  // The position must end behind the block, so that whatever is written next does not overwrite
  // it.
  EXPECT_EQ(stream.GetPosition(), stream.GetLength());
  ASSERT_EQ(stream.Seek(16), kResultSuccess);
  ASSERT_EQ(vCPsdIO::ReadTextLayerBlock(stream, read, PsdKey("tySh")), kResultSuccess);
  ASSERT_NE(read.text, nullptr);
}

TEST(PsdTextLayer, WrittenBlockReadsBack) {
  vCPsdIO::CLayerRecord written;
  written.text = new vCPsdIO::CTextLayerData();
  written.text->x = 120.5f;
  written.text->y = -33;
  written.text->rotation = 0.75f;
  CRichText& rich = written.text->richText;
  rich.AppendText(u"Big and small");
  AddFont(rich, u"Times");
  AddFont(rich, u"Arial");
  rich.ApplyCharProps(MakeRun(0, 0, 30, 1, 1, 0, 0xFF204060u), false);
  // Replaces the properties from character 4 on and leaves "Big " with the first run. Both runs
  // share a colour because the block stores just one for the whole text.
  rich.ApplyCharProps(MakeRun(4, 1, 12.5f, 0, 0, 1, 0xFF204060u), false);
  CRichText::CParaProp right;
  right.alignment = 2;
  rich.ApplyParaProps(right, false);

  vCPsdIO::CLayerRecord read;
  RoundTrip(written, read);
  CRichText& back = read.text->richText;
  EXPECT_EQ(TextOf(back), u"Big and small");
  ASSERT_EQ(back.runs.count, 2);
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const CRichText::CCharProp& a = rich.runs.data[i];
    const CRichText::CCharProp& b = back.runs.data[i];
    EXPECT_EQ(b.start, a.start);
    EXPECT_FLOAT_EQ(b.size, a.size);
    EXPECT_EQ(b.bold, a.bold);
    EXPECT_EQ(b.italic, a.italic);
    EXPECT_EQ(b.underline, a.underline);
    EXPECT_EQ(b.colour, a.colour);
    // Compares names through each side's own font index, so the fonts may come back in another
    // order.
    EXPECT_TRUE(back.fonts.data[b.font].faceName == rich.fonts.data[a.font].faceName);
  }
  ASSERT_EQ(back.paragraphs.count, 1);
  EXPECT_EQ(back.paragraphs.data[0].alignment, 2);
  EXPECT_FLOAT_EQ(read.text->x, 120.5f);
  EXPECT_FLOAT_EQ(read.text->y, -33.0f);
  // The rotation is stored as a matrix and recovered from it, so it is compared with a tolerance.
  EXPECT_NEAR(read.text->rotation, 0.75f, 1e-5f);
}

// The reader refuses a block without faces or styles, so the writer has to supply at least one of
// each even when the text has no fonts or runs.
TEST(PsdTextLayer, EmptyTextWritesAReadableBlock) {
  vCPsdIO::CLayerRecord written;
  written.text = new vCPsdIO::CTextLayerData();
  vCPsdIO::CLayerRecord read;
  RoundTrip(written, read);
  EXPECT_EQ(read.text->richText.text.GetLength(), 0);
}

}  // namespace
