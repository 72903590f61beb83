#pragma once
// The script file: what a recording writes and what playback reads.
//
//   FF FE                 the byte-order mark; the text is UTF-16 in the
//                         machine's order (little-endian), a reader honours
//                         a mark of the other order
//   lines                 each ended by CR LF; blank lines may stand
//                         anywhere; "//" begins a comment line, "/*" ... "*/"
//                         a comment block; the tabs, blanks, CR and LF a
//                         line begins with carry no meaning
//   banner, <Version>     the program's version lines
//   banner, <Header>      the painting the recording was made on, and the
//                         author block a save inserts before "</Header>"
//   banner, <StartupFeatures>  only for a recording started with start-up
//                         features: the whole painting as binary data
//   banner, <Events>      never closed: every line to the end of the file is
//                         an event line, a stroke block or a data block
//
// A block opens with "<Name>" and closes with "</Name>" at the start of a
// line (text behind a tag on the same line is the block's next line); the
// names and the block each must stand in come from one table. Binary data,
// point arrays and lists are brace blocks: a line ending in "{" opens one,
// the first line whose text begins with "}" closes it.
//
// Event lines: "Wait: " + the time since the previous event + "\tEvType:
// Command\tCommandID: " + the command's name and its fields, each "\t" +
// key + ": " + value in the forms of script_value_text.h. A generic event's
// fields are "\tParamType: " + type + "\tValue: { " + value + " }".
//
// Binary data: each byte b is the character U+2500 + b (so data never holds
// a tab, a line end or a brace), 200 bytes a line, each line after four
// tabs, then the closing line "    }    // End of " + what + " binary data.".
#include <cstdint>

#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class vCStream;

// ---- blocks ----

enum ScriptBlockKind : int32_t {
  kBlockNeutral = 0,  // outside every block
  kBlockHeader = 1,
  kBlockVersion = 2,
  kBlockStartupFeatures = 3,
  kBlockEvents = 4,
  kBlockBinaryData = 5,      // a brace block
  kBlockFunction = 6,
  kBlockPointsArray = 7,     // a brace block
  kBlockListItem = 8,        // a brace block
  kBlockListItemBinary = 9,  // a brace block inside a list
  kBlockStrokeEvent = 10,
  kBlockStrokeHeader = 11,
  kBlockSmooth = 12,
  kBlockPrevA = 13,
  kBlockPrevB = 14,
  kBlockOldHd = 15,
  kBlockNewHd = 16,
  kBlockEventPt = 17,   // 17 to 19 open and close on one line
  kBlockRecorded = 18,
  kBlockRandSeed = 19,
  kBlockKindCount = 20,
};

// A row of the block table: the id is the row's number; parent is the block
// that must be the innermost open one for this one to open (0: any).
struct ScriptBlockRow {
  const char16_t* name;
  int32_t id;
  int32_t parent;
};
// The 20 kinds and a last row with an empty name (id 20).
extern const ScriptBlockRow kScriptBlockTable[kBlockKindCount + 1];

// The kind's name; "" for a value outside the table.
const char16_t* ScriptBlockName(int32_t kind);
// "<Name>" with opening set, else "</Name>"; empty for a value outside the table.
vCString MakeBlockTag(int32_t kind, int32_t opening);
// Whether the kind may open while `innermost` is the innermost open block.
bool ScriptBlockMayOpenIn(int32_t kind, int32_t innermost);

// A block tag at the start of a text: its kind, whether it closes, and the
// index just past its ">". Kind -1 when the text does not begin with the tag
// of a table name (case counts; no blank inside the brackets).
struct ScriptBlockTag {
  int32_t kind = -1;
  int32_t closing = 0;
  int32_t end = 0;
};
ScriptBlockTag ReadBlockTag(const vCString& text);

// ---- lines ----

// The characters a line's start is stripped of before it is read.
inline constexpr const char16_t* kScriptLineLead = u"\t \n\r";
// The text without its leading tabs, blanks, CR and LF.
vCString StripScriptLineLead(const vCString& text);
// A comment line: "//" after the leading characters.
bool IsScriptCommentLine(const vCString& text);

// The pause before an event as the "Wait:" field writes it: [minutes ":"]
// seconds "." milliseconds "s", minutes only when there is one, seconds 0..59
// without leading zeros, always three digits of milliseconds ("0.000s",
// "1:5.432s", "75:0.100s"). A negative time is written as 0.
vCString FormatElapsedTime(int64_t milliseconds);

// The text of a generic event behind its prefix: "\tCommandID: " + name +
// "\tParamType: " + type + "\tValue: { " + value + " }".
vCString MakeGenericEventText(const vCString& name, const vCString& type, const vCString& value);

// The line that closes a stroke block whose pen-up never came: written
// before the next event or stroke.
inline constexpr const char16_t* kStrokeBlockForcedClose = u"</StrokeEvent>\t\t// Close stroke block";

// One point of a stroke block as the recorder writes it (words 0 to 7 from
// the tool's sample, word 8 the sample's own flag, word 9 the tablet's
// pen-inverted flag). x and y of -1e20 stand for no sample.
struct ScriptSampleRecord {
  float x = -1e20f;
  float y = -1e20f;
  float pressure = 0.0f;
  float tilt = 1.0f;
  float rotation = 0.0f;  // the pen's azimuth, in turns
  int32_t penData = 0;    // copied, never written
  float barrel = 0.0f;    // "Bt": the barrel's rotation in turns
  float wheel = 1.0f;     // "Fw": an airbrush pen's wheel, 1 for every other pen
  int32_t flag = 0;       // "Rv"
  int32_t inverted = 0;   // "Iv"
};
// Appends the six point fields: "\tLoc: (x, y)", "\tPr: ", "\tTi: ", "\tRo: ",
// "\tFw: " and "\tBt: ", each real in "%g", or with the digits it takes to
// read back as the same float (ExactFloatText).
void AppendPointFields(vCString& line, const ScriptSampleRecord& sample);

// ---- binary data ----

inline constexpr int32_t kScriptDataBytesPerLine = 200;
inline constexpr char16_t kScriptDataCharBase = 0x2500;

// One data line: four tabs and a character per byte (count up to 200).
vCString MakeBinaryDataLine(const uint8_t* bytes, int32_t count);
// The data as its lines, each with its line end: 200 bytes a line, the last
// holding the rest; nothing for no data. Written in pieces of many lines,
// not a line at a time. 0 or the first failing write's code.
ResultCode WriteBinaryDataLines(vCStream& stream, const uint8_t* data, int64_t size);
// The bytes of the data characters from index `from` of the text up to the
// first other character, at most `capacity` of them: their count.
int32_t ReadBinaryDataRun(const vCString& text, int32_t from, uint8_t* out, int32_t capacity);
// "    }    // End of " + what + " binary data."
vCString BinaryDataClosingLine(const vCString& what);

// ---- the head of a recording ----

// What the head's lines say. Without a painting the project lines are left
// out; the author block goes in later, at the header end.
struct ScriptHeadValues {
  vCString version;  // behind "Tintora Version: "
  vCString build;    // behind "Tintora Build: "
  int32_t hasPainting = 0;
  vCString paintingName;
  int32_t paintingWidth = 0;
  int32_t paintingHeight = 0;
  float paintingDpi = 72.0f;
  int32_t edgeMapWidth = 0;   // the main window's root widget
  int32_t edgeMapHeight = 0;
};

// The mark, the banner and Version block, the banner and Header block and two
// blank lines, each line through the stream's text-line writer. *headerEnd
// (when given) receives the stream position of the "</Header>" line.
ResultCode WriteScriptHead(vCStream& stream, const ScriptHeadValues& values, int64_t* headerEnd);
// The banner and the "StartupFeatures" block holding the data, and two blank
// lines.
ResultCode WriteStartupFeatures(vCStream& stream, const uint8_t* data, int64_t size);
// The banner and "<Events>".
ResultCode WriteEventsOpening(vCStream& stream);

// ---- the author block, put in at the header's end when a recording is saved ----

struct ScriptAuthorValues {
  vCString authorName;
  vCString scriptName;
  vCString comment;
  vCString scriptType;
  uint32_t featureFlags = 0;
  // The preview picture as a PNG file's bytes; none when null or empty.
  const uint8_t* previewPng = nullptr;
  int64_t previewSize = 0;
};
// "    // === Author data", the four names quoted and escaped, the feature
// flags as "0x0" and eight upper-case hexadecimal digits, and, with a
// preview, "    Preview Image: {", its bytes as data lines and the closing
// line. Each line ends with CR LF. 0 or the first failing write's code.
ResultCode WriteAuthorBlock(vCStream& stream, const ScriptAuthorValues& values);
