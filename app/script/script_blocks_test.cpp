// Stroke, header and data blocks of a played script, read by the program's
// language with no tool to paint: what each line leaves in the manager, and
// the reports of malformed blocks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/document/document_test_support.h"
#include "app/layers/project_info.h"
#include "app/script/script_language_test_support.h"
#include "framework/core/file_types.h"
#include "framework/imaging/image.h"

namespace {

using script_language_test::Boxes;
using script_language_test::PlayedScript;

// Holds the played script inside its stroke for the test to look.
const std::u16string kBlocksHold = u"Wait: 1:0.000s";
// One minute in milliseconds, the unit of manager.wait.length. A test that finds this length knows
// that the script reached its hold.
constexpr uint32_t kBlocksHoldMs = 60000;

// Copying char by char into UTF-16 units is enough here, since std::to_string of an integer gives
// only ASCII digits and a minus sign.
std::u16string Decimal(int32_t n) {
  const std::string text = std::to_string(n);
  return std::u16string(text.begin(), text.end());
}

// The size is compared first because size() is unsigned: with a tail longer than the text the
// subtraction would wrap to a huge position and compare() would throw. An empty tail matches any
// text.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Plays scripts up to a hold, so that the manager's stroke, block and line can be inspected while
// they are still open. The playback scale and the backbone are process-wide, so whatever a test
// sets there has to be undone in TearDown.
class ScriptBlocks : public PlayedScript {
 protected:
  void TearDown() override {
    // This comes before the base class's teardown: the answer callbacks capture locals of the test
    // body by reference, and those are gone by now. A message sent later through the global
    // pointer would reach them.
    SetGlobalBackbone(nullptr);
    // The scale is a global that reading a header can change. Left as it is, a factor such as 2.0
    // would carry over into the next test.
    CurrentPlaybackScale = PlaybackScale();
    PlayedScript::TearDown();
  }
  // A stroke whose header holds the lines, played to a hold behind the header.
  void PlayStrokeHeader(const std::vector<std::u16string>& header) {
    std::vector<std::u16string> lines = {u"<Events>", u"<StrokeEvent>", u"\t<StrokeHeader>"};
    lines.insert(lines.end(), header.begin(), header.end());
    // The hold stands behind the closing header tag but before the stroke's own end tag, so the
    // header is fully read while the stroke is still the open block.
    lines.insert(lines.end(), {u"\t</StrokeHeader>", u"\t" + kBlocksHold, u"</StrokeEvent>"});
    // Boxes are cleared before each load, because tests call this in a loop and expect exactly the
    // reports of the current script.
    plat::HeadlessDialogs::Reset();
    Load(lines);
    PlayToWait(kBlocksHoldMs);
  }
  // The script file of exactly these units behind the byte-order mark.
  void LoadUnits(const std::u16string& units) {
    const std::filesystem::path file = folder_ / "units.tsc";
    // Binary mode keeps the CR LF pairs and the bytes of each unit as they are; a text stream may
    // rewrite line ends and shift the offsets under test.
    std::ofstream out(file, std::ios::binary);
    // Each unit is written low byte first, so the mark U+FEFF becomes the bytes FF FE and the file
    // is UTF-16 little-endian whatever the host's byte order.
    for (char16_t unit : u"\uFEFF" + units) {
      out.put(static_cast<char>(unit & 0xFF));
      out.put(static_cast<char>(unit >> 8));
    }
    // Closing flushes the buffered bytes; the file is opened again by path just below and has to
    // be complete by then.
    out.close();
    const vCFRef path(vCString(tintora_test::PathBelow(folder_, "units.tsc").c_str()));
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's own
    // checks still run afterwards.
    ASSERT_EQ(manager.LoadScript(&path), kResultSuccess);
    ASSERT_EQ(manager.Play(1), kResultSuccess);
  }
  // Takes no part until a test passes it to SetGlobalBackbone. A test sets its answer callback
  // first and then loads the script, so that no message goes unanswered.
  document_test::Receiver backbone;
};

// The count is free text and independent of the number of Loc lines, so a block can claim a real,
// negative or wrong count. Point i lies at (i, 5).
std::vector<std::u16string> SmoothBlock(const std::u16string& count, int32_t points) {
  std::vector<std::u16string> lines = {u"\t\t<Smooth>\tCount:\t" + count};
  for (int32_t i = 0; i < points; ++i)
    lines.push_back(u"\t\t\tLoc: (" + Decimal(i) + u", 5)\tPr: 1\tTi: 1\tRo: 0\tFw: 1\tBt: 0");
  lines.push_back(u"\t\t</Smooth>");
  return lines;
}

TEST_F(ScriptBlocks, SmoothingPointsAreHeldToTheirCountAndTwenty) {
  struct Case {
    const char* what;
    const char16_t* count;
    int32_t points;
    int32_t heldCount;  // the count kept, -1 when a report ends the block
    const char* box;    // the report's detail, "" for none
  };
  // The last three cases separate two reports. A count that differs from the points read gives the
  // same text whether it is too high (3 for 2) or too low (1 for 2), while a point past the
  // twentieth has its own text even though the count of 20 is allowed.
  const Case cases[] = {
      {"as counted", u"2", 2, 2, ""},
      {"a real count, truncated", u"2.7", 2, 2, ""},
      {"a count past twenty", u"35", 20, 20, ""},
      {"a count below nothing", u"-3", 0, 0, ""},
      {"fewer points than counted", u"3", 2, -1, "Too few points in smoothing block?"},
      {"more points than counted", u"1", 2, -1, "Too few points in smoothing block?"},
      {"a twenty-first point", u"20", 21, -1, "Too many smoothing points."},
  };
  for (const Case& c : cases) {
    PlayStrokeHeader(SmoothBlock(c.count, c.points));
    const std::vector<std::string> boxes = Boxes();
    // A report does not end the playback: the script reaches its hold.
    EXPECT_EQ(manager.wait.length, kBlocksHoldMs) << c.what;
    if (c.heldCount >= 0) {
      EXPECT_TRUE(boxes.empty()) << c.what << " " << testing::PrintToString(boxes);
      EXPECT_EQ(manager.stroke.smoothingCount, c.heldCount) << c.what;
      // smoothingCount is what the header claimed after truncation and limits, smoothing.count is
      // the number of points actually read. For "2.7" with two points both are 2, and for "35"
      // with twenty points both are 20.
      EXPECT_EQ(manager.stroke.smoothing.count, c.points) << c.what;
    } else {
      // ASSERT rather than EXPECT, because the next line indexes boxes[0].
      ASSERT_EQ(boxes.size(), 1u) << c.what << " " << testing::PrintToString(boxes);
      EXPECT_TRUE(EndsWith(boxes[0], c.box)) << c.what << ": " << boxes[0];
    }
    (void)manager.Stop();
  }
}

TEST_F(ScriptBlocks, TheFirstPointTheSeedAndTheMarkAreReadAsTheRecorderWritesThem) {
  // The values are chosen to hit the limits: a pressure of 1.5 is above the top of its range, and
  // a rotation of 1.25 is one full turn and a quarter. The seed words are written with nine hex
  // digits, the first a zero, and still have to fit 32 bits.
  PlayStrokeHeader({u"\t\t<EventPt>\tWait: 0.000s\tLoc: (12.5, 40)\tPr: 1.5\tTi: 0.5\tRo: 1.25\tFw: 1\tBt: 0\tRv: NO"
                    u"\tIv: YES\t</EventPt>",
                    u"\t\t<Recorded>\tYes\t</Recorded>", u"\t\t<RandSeed>\t0x000000001, 0x0FFFFFFFF\t</RandSeed>",
                    u"\t\t<PrevA>\tLoc: (3, 4)\tPr: 0.5\t</PrevA>"});
  EXPECT_TRUE(Boxes().empty()) << testing::PrintToString(Boxes());
  // The stroke's fields are only worth checking if the script really stands at the hold inside the
  // stroke, so the test ends here otherwise.
  ASSERT_EQ(manager.wait.length, kBlocksHoldMs);
  const StrokePoint& first = manager.stroke.current.point;
  EXPECT_EQ(first.x, 12.5f);
  EXPECT_EQ(first.y, 40.0f);
  EXPECT_EQ(first.pressure, 1.0f) << "held to 1";
  EXPECT_EQ(first.tilt, 0.5f);
  EXPECT_EQ(first.azimuth, 0.25f) << "taken modulo one turn";
  EXPECT_EQ(manager.stroke.current.inverted, 1);
  EXPECT_EQ(manager.stroke.recordedMark, 1);
  EXPECT_EQ(manager.stroke.seedHigh, 1u);
  // All 32 bits are set, a value that neither a float nor a signed int can hold exactly, so the
  // seed has to be read as an unsigned word.
  EXPECT_EQ(manager.stroke.seedLow, 0xFFFFFFFFu);
  EXPECT_EQ(manager.stroke.hasPrevious, 1);
  EXPECT_EQ(manager.stroke.previousA.x, 3.0f);
  EXPECT_EQ(manager.stroke.previousA.pressure, 0.5f);
  EXPECT_EQ(manager.block.kind, kBlockStrokeEvent) << "every tag on the header's lines closed";
}

TEST_F(ScriptBlocks, AMalformedStrokeLineStopsThePlaybackWithItsLine) {
  // A case puts its bad line either into the header or, as sample, behind it. An empty sample
  // means that header[0] is the line to be reported.
  const struct {
    const char* what;
    std::vector<std::u16string> header;
    std::u16string sample;
  } cases[] = {
      {"a seed without its comma", {u"\t\t<RandSeed>\t0x000000001 0x000000002\t</RandSeed>"}, u""},
      {"a point of three numbers", {}, u"\tLoc: (1, 2, 3)\tPr: 1"},
      {"a tool setting without its brace", {}, u"\tToolProp 5, 0.5 }"},
      {"a point of text", {}, u"\tLoc: (\"a\", 2)"},
  };
  for (const auto& c : cases) {
    std::vector<std::u16string> lines = {u"<Events>", u"<StrokeEvent>", u"\t<StrokeHeader>"};
    lines.insert(lines.end(), c.header.begin(), c.header.end());
    lines.push_back(u"\t</StrokeHeader>");
    if (!c.sample.empty()) lines.push_back(c.sample);
    // The hold follows the bad line, so a playback that wrongly went on would stop here still
    // playing and fail the state check below.
    lines.insert(lines.end(), {kBlocksHold, u"</StrokeEvent>"});
    plat::HeadlessDialogs::Reset();
    Load(lines);
    PlayToWait(kBlocksHoldMs);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    const std::string line = script_language_test::Scopes::Narrow((c.sample.empty() ? c.header[0] : c.sample).c_str());
    // The report has to quote the whole offending line, its leading tabs included, since the
    // search text is built from the unmodified source line.
    EXPECT_NE(boxes[0].find("String: " + line), std::string::npos) << c.what << ": " << boxes[0];
    // Unlike the smoothing reports, which let the script run on to its hold, a line that cannot be
    // parsed ends the playback.
    EXPECT_NE(manager.GetState(), kScriptPlaying) << c.what;
  }
}

TEST_F(ScriptBlocks, AToolSettingWrittenByHandKeepsItsLastDigit) {
  std::vector<ScriptToolProperty> sent;
  // The message carries the address of a property as an integer. The property is copied inside the
  // callback, so the checks below do not depend on how long the sender keeps it.
  backbone.answer = [&sent](uint32_t message, vCCmdTarget*, int64_t param, int32_t set) {
    if (message == script_msg::kSetToolProperty && set != 0)
      sent.push_back(*reinterpret_cast<ScriptToolProperty*>(static_cast<intptr_t>(param)));
    return kResultSuccess;
  };
  SetGlobalBackbone(&backbone);
  // As the recorder writes it (a blank before the brace) and by hand.
  Load({u"<Events>", u"<StrokeEvent>", u"\tToolProp { 0xFF00104E, 0.75 }", u"\tToolProp {0xFF00104E,0.25}",
        u"\tToolProp {\t7, 1.5\t}", kBlocksHold, u"</StrokeEvent>"});
  PlayToWait(kBlocksHoldMs);
  EXPECT_TRUE(Boxes().empty()) << testing::PrintToString(Boxes());
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].id, 0xFF00104Eu);
  EXPECT_EQ(sent[0].value, 0.75f);
  // In "{0xFF00104E,0.25}" the brace touches the number. A reader that cut one character before
  // the brace, as if a blank stood there, would return 0.2.
  EXPECT_EQ(sent[1].value, 0.25f);
  EXPECT_EQ(sent[2].id, 7u);
  EXPECT_EQ(sent[2].value, 1.5f);
}

TEST_F(ScriptBlocks, EveryFieldReaderConvertsItsKindAndRefusesTheOthers) {
  // The variable n is declared before the hold, so it is in scope while the readers below are
  // called directly and can evaluate "n", "n * 2" and "(n - 3)".
  Load({u"int n = 3;", kBlocksHold});
  PlayToWait(kBlocksHoldMs);
  uint32_t word = 0;
  // 4278255360 is 0xFF00FF00. It is above the largest int32, so a conversion through a signed int
  // would lose it, yet its low eight bits are zero and a float's 24-bit mantissa holds it exactly.
  EXPECT_EQ(manager.ReadUIntField(&word, vCString(u"4278255360.0"), 0), kResultSuccess);
  EXPECT_EQ(word, 0xFF00FF00u) << "a real keeps its bits";
  EXPECT_EQ(manager.ReadUIntField(&word, vCString(u"0xFF00FF00"), 0), kResultSuccess);
  EXPECT_EQ(word, 0xFF00FF00u);
  int32_t integer = 0;
  EXPECT_EQ(manager.ReadIntField(&integer, vCString(u"2.9"), 0), kResultSuccess);
  EXPECT_EQ(integer, 2);
  EXPECT_EQ(manager.ReadIntField(&integer, vCString(u"\"text\""), 0), kResultBadParameter);
  // Words are accepted in either case, and numbers are reduced to a flag: n is 3 but reads as 1.0,
  // while (n - 3) reads as 0.0.
  for (const auto& [text, value] : {std::pair{u"yes", 1.0f}, std::pair{u"NO", 0.0f}, std::pair{u"true", 1.0f},
                                    std::pair{u"false", 0.0f}, std::pair{u"0.0", 0.0f}, std::pair{u"(n - 3)", 0.0f},
                                    std::pair{u"n", 1.0f}}) {
    // Starts at a value that is neither answer, so a reader that reports success without writing
    // is noticed.
    float flag = -1.0f;
    EXPECT_EQ(manager.ReadExpressionField(&flag, vCString(text), 0), kResultSuccess)
        << script_language_test::Scopes::Narrow(text);
    EXPECT_EQ(flag, value) << script_language_test::Scopes::Narrow(text);
  }
  vCString text;
  EXPECT_EQ(manager.ReadStringField(&text, vCString(u"  \"a b\""), 0), kResultSuccess);
  EXPECT_EQ(std::u16string(text.c_str()), u"a b");
  // Text without quotes is evaluated and its result written out as a string: n is 3, so "n * 2"
  // gives "6".
  EXPECT_EQ(manager.ReadStringField(&text, vCString(u"n * 2"), 0), kResultSuccess);
  EXPECT_EQ(std::u16string(text.c_str()), u"6");

  Point pair;
  // Position 3 is the blank behind "At:", so the reader has to skip blanks before the parenthesis.
  // Both parts truncate toward zero: -2.9 gives -2, where rounding down would give -3.
  EXPECT_EQ(manager.ReadIntPairField(&pair, vCString(u"At: ( 2.9 , -2.9 )"), 3), kResultSuccess);
  EXPECT_EQ(pair.x, 2);
  EXPECT_EQ(pair.y, -2);
  float triple[3] = {};
  EXPECT_EQ(manager.ReadRealTripleField(&triple, vCString(u"(1, n, 0.5)"), 0), kResultSuccess);
  EXPECT_EQ(triple[1], 3.0f);
  EXPECT_EQ(triple[2], 0.5f);
  RRect rect;
  // Whatever follows the closing parenthesis is left alone and is no error.
  EXPECT_EQ(manager.ReadRealRectField(&rect, vCString(u"(1, 2, 3, 4) trailing"), 0), kResultSuccess);
  EXPECT_EQ(rect, (RRect{1.0f, 2.0f, 3.0f, 4.0f}));
  Rect whole;
  EXPECT_EQ(manager.ReadIntRectField(&whole, vCString(u"(1, 2, 3)"), 0), kResultBadParameter) << "one short";
  EXPECT_EQ(manager.ReadIntPairField(&pair, vCString(u"(1, 2"), 0), kResultBadParameter) << "no closing";
  // Two kinds of failure are told apart. Without an opening parenthesis at the position, as here
  // where the text has six units and position 6 is its end, the result is a read error; a list
  // that opens but has too few numbers or no end is a bad parameter.
  EXPECT_EQ(manager.ReadIntPairField(&pair, vCString(u"(1, 2)"), 6), kResultFileReadWriteError) << "past the line";
  EXPECT_EQ(manager.ReadIntPairField(&pair, vCString(u"1, 2"), 0), kResultFileReadWriteError) << "no opening";
  EXPECT_EQ(manager.ReadIntPairField(&pair, vCString(), 0), kResultFileReadWriteError);
}

TEST_F(ScriptBlocks, HeaderLinesSetTheRecordedSizeAndThePlaybackScale) {
  CProjectInfo front;
  front.width = 1600;
  front.height = 300;
  backbone.answer = [&front](uint32_t message, vCCmdTarget*, int64_t param, int32_t set) {
    // With set equal to 0 the message is a question: param is the address of a pointer, which is
    // filled with the front project. That project is a local of this test and outlives the scripts
    // loaded below.
    if (message == script_msg::kFrontProjectInfo && set == 0)
      *reinterpret_cast<CProjectInfo**>(static_cast<intptr_t>(param)) = &front;
    return kResultSuccess;
  };
  SetGlobalBackbone(&backbone);
  struct Case {
    const char* what;
    int32_t scaleToPainting;
    std::vector<std::u16string> header;
    int32_t recordedWidth;
    float widthFactor;
    float heightFactor;
  };
  // A header without the key keeps the size a header starts with.
  const int32_t kUnreadWidth = ScriptHeaderInfo().recordedWidth;
  // The factors are the front project's size over the recorded size: 1600 / 800 = 2.0 and 300 /
  // 600 = 0.5. The lower-case key is not recognised, so that case keeps the default width and
  // stays at 1.0.
  const Case cases[] = {
      {"not scaled", 0, {u"Painting Width: 800", u"Painting Height: 600"}, 800, 1.0f, 1.0f},
      {"scaled", 1, {u"Painting Width: 800", u"Painting Height: 600"}, 800, 2.0f, 0.5f},
      {"played at its size only", 1, {u"Script Feature Flags: 0x0000FFFF", u"Painting Width: 800"}, 800, 1.0f, 1.0f},
      {"a key in lower case", 1, {u"painting width: 800"}, kUnreadWidth, 1.0f, 1.0f},
      {"an expression", 1, {u"Painting Width: (400 * 2)", u"Painting Height: 600"}, 800, 2.0f, 0.5f},
  };
  for (const Case& c : cases) {
    // Reset for each case, as an expected 1.0 could otherwise fail on the factors left by the case
    // before.
    CurrentPlaybackScale = PlaybackScale();
    manager.scaleToPainting = c.scaleToPainting;
    // The version line has nothing but blanks behind its key, which has to leave header.version
    // empty rather than filled with blanks.
    std::vector<std::u16string> lines = {u"<Version>", u"\tTintora Version:   ", u"</Version>", u"<Header>"};
    lines.insert(lines.end(), c.header.begin(), c.header.end());
    lines.insert(lines.end(), {u"</Header>", kBlocksHold});
    // The header is checked directly after loading, without PlayToWait, so the scaling switch has
    // to be set before this call.
    Load(lines);
    EXPECT_EQ(manager.header.recordedWidth, c.recordedWidth) << c.what;
    EXPECT_EQ(CurrentPlaybackScale.width, c.widthFactor) << c.what;
    EXPECT_EQ(CurrentPlaybackScale.height, c.heightFactor) << c.what;
    EXPECT_TRUE(manager.header.version.IsEmpty()) << c.what;
    EXPECT_TRUE(Boxes().empty()) << c.what << " " << testing::PrintToString(Boxes());
  }
}

// The bytes 0..n-1 (mod 256) as one data line.
std::u16string DataLine(int32_t n, int32_t from) {
  std::u16string line = u"\t\t\t\t";
  // One character carries one byte, shifted up by kScriptDataCharBase; the tabs in front are
  // indentation and add no bytes. With from = 7 and n = 3 the line holds 7, 8 and 9, and a sum
  // past 255 wraps to 0.
  for (int32_t i = 0; i < n; ++i) line.push_back(static_cast<char16_t>(kScriptDataCharBase + ((from + i) & 0xFF)));
  return line;
}

TEST_F(ScriptBlocks, DataLinesOfAnyLengthAddTheirBytesAndOtherTextIsRefused) {
  struct Case {
    int32_t count;
    const char16_t* tail;
    ResultCode code;
    const char16_t* rest;  // what is left for the reader behind the line
  };
  // In the fourth case the blank and tab behind the data are skipped and the text from the closing
  // brace on stays in the line for the caller, which has to end the block itself.
  const Case cases[] = {{0, u"", kResultHandled, u""},
                        {200, u"", kResultHandled, u""},
                        {201, u"", kResultHandled, u""},
                        {64, u" \t}\t// end", kResultHandled, u"}\t// end"},
                        {3, u"x", kResultBadParameter, u""}};
  for (const Case& c : cases) {
    // Begins a new block for each case; the count checked below is that of this line alone, so no
    // bytes of the previous case may remain.
    manager.BeginDataBlock(vCString(u"Test Data"));
    manager.line.text = vCString((DataLine(c.count, 7) + c.tail).c_str());
    EXPECT_EQ(manager.ReadBinaryDataLine(), c.code) << c.count;
    ASSERT_EQ(manager.dataBytes.count, c.count) << "the bytes before any other text are kept";
    for (int32_t i = 0; i < c.count; ++i) ASSERT_EQ(manager.dataBytes.data[i], (7 + i) & 0xFF) << c.count;
    if (c.code == kResultHandled) {
      EXPECT_EQ(std::u16string(manager.line.text.c_str()), c.rest) << c.count;
    }
  }
}

TEST_F(ScriptBlocks, APreviewImageIsDecodedFromItsDataBlockAtItsEnd) {
  // A 3 x 2 picture as a 24-bit BMP, 78 bytes, spread over lines of 0, 30
  // and 48 bytes, the last ending the block behind its bytes.
  std::vector<uint8_t> bmp = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0,
                              1,   0,   24, 0, 0, 0, 0, 0, 24, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0,
                              0,   0,   0,  0, 0};
  for (int32_t row = 0; row < 2; ++row) {
    for (int32_t x = 0; x < 3; ++x) bmp.insert(bmp.end(), {0x10, 0x20, static_cast<uint8_t>(0x30 + 0x40 * row)});
    // BMP rows are padded to a multiple of four bytes: three pixels take 9 bytes and get 3 more.
    // Two rows of 12 behind the 54 bytes of headers make the 78 given in the file header.
    bmp.insert(bmp.end(), {0, 0, 0});
  }
  ASSERT_EQ(bmp.size(), 78u);
  // Decoding the picture needs the codec lists, which are shared state; they are built before the
  // script is loaded and cleared at the end of the test.
  ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
  const auto chars = [&bmp](size_t from, size_t to) {
    std::u16string line = u"\t\t\t\t";
    for (size_t i = from; i < to; ++i) line.push_back(static_cast<char16_t>(kScriptDataCharBase + bmp[i]));
    return line;
  };
  // The first data line is empty, and the last one carries the closing brace behind its 48 bytes,
  // so both the empty line and the end on a data line are covered.
  Load({u"<Version>", u"Tintora Version: 2.0", u"</Version>", u"<Header>", u"Preview Image: {", chars(0, 0),
        chars(0, 30), chars(30, 78) + u"\t}\t// Preview Image", u"Painting Width: 640", u"</Header>", kBlocksHold});
  EXPECT_TRUE(Boxes().empty()) << testing::PrintToString(Boxes());
  ASSERT_NE(manager.previewImage, nullptr);
  EXPECT_EQ(manager.previewImage->GetWidth(), 3);
  EXPECT_EQ(manager.previewImage->GetHeight(), 2);
  EXPECT_EQ(manager.header.recordedWidth, 640) << "the header goes on behind the block";
  EXPECT_EQ(manager.dataBytes.count, 0) << "the bytes freed";
  ClearCodecTypeLists();
}

TEST_F(ScriptBlocks, TheLastLineIsReadWithoutItsLineEndAndPositionsCountFromBehindTheMark) {
  // A one-character last line without CR LF closes the block.
  LoadUnits(u"if (1 == 1) {\r\n" + kBlocksHold + u"\r\n}");
  PlayToWait(kBlocksHoldMs);
  ASSERT_EQ(manager.wait.length, kBlocksHoldMs);
  EXPECT_EQ(manager.line.number, 2);
  plat::ManualClock::Advance(kBlocksHoldMs);
  // The script has no wait of this length, so the playback runs on past the closing brace to its
  // end instead of halting at a hold.
  PlayToWait(0xFFFFFFFFu);
  EXPECT_EQ(manager.GetState(), kScriptStopped);
  EXPECT_TRUE(Boxes().empty()) << testing::PrintToString(Boxes());

  // The first line begins behind the mark's two bytes, the second behind
  // the first's units and its CR LF.
  LoadUnits(kBlocksHold + u"\r\n" + kBlocksHold + u"\r\n");
  PlayToWait(kBlocksHoldMs);
  EXPECT_EQ(manager.line.number, 1);
  EXPECT_EQ(manager.line.offset, 2);
  plat::ManualClock::Advance(kBlocksHoldMs);
  // The second hold is as long as the first. Without clearing the length, the old value would look
  // as if the second hold had already been reached.
  manager.wait.length = 0;
  PlayToWait(kBlocksHoldMs);
  EXPECT_EQ(manager.line.number, 2);
  // Offsets count bytes: the hold line has 14 units and its CR LF 2 more, so the second line
  // begins at 2 + 2 * 16 = 34.
  EXPECT_EQ(manager.line.offset, static_cast<int64_t>(2 + 2 * (kBlocksHold.size() + 2)));
}

}  // namespace
