/*
 * Builds and reads the text of a recording, from whole blocks down to single tags and fields. The
 * writing functions send their text through Line or Lines and hand back the first failing code,
 * leaving in the stream what was written before it. A recording's start comes from
 * WriteScriptHead, then WriteStartupFeatures if there is start-up data, then WriteEventsOpening;
 * WriteAuthorBlock supplies lines for the position WriteScriptHead reports. The reading functions
 * work on a string already in memory and touch no stream. Tags and nesting both rest on one
 * constant table indexed by block kind.
 */
#include "app/document/script_file.h"

#include <initializer_list>

#include "app/document/script_value_text.h"
#include "framework/core/mem_file.h"
#include "framework/core/stream.h"

// Rows are looked up by position and the id column is not consulted, so the row order must follow
// ScriptBlockKind: a row inserted in the wrong place would silently give kinds the wrong name and
// parent.
const ScriptBlockRow kScriptBlockTable[kBlockKindCount + 1] = {
    {u"Neutral", kBlockNeutral, kBlockNeutral},
    {u"Header", kBlockHeader, kBlockNeutral},
    {u"Version", kBlockVersion, kBlockNeutral},
    {u"StartupFeatures", kBlockStartupFeatures, kBlockNeutral},
    {u"Events", kBlockEvents, kBlockNeutral},
    {u"BinaryData", kBlockBinaryData, kBlockEvents},
    {u"Function", kBlockFunction, kBlockNeutral},
    {u"PointsArray", kBlockPointsArray, kBlockEvents},
    {u"ListItem", kBlockListItem, kBlockEvents},
    {u"ListItemBinary", kBlockListItemBinary, kBlockEvents},
    {u"StrokeEvent", kBlockStrokeEvent, kBlockEvents},
    {u"StrokeHeader", kBlockStrokeHeader, kBlockStrokeEvent},
    {u"Smooth", kBlockSmooth, kBlockStrokeHeader},
    {u"PrevA", kBlockPrevA, kBlockStrokeHeader},
    {u"PrevB", kBlockPrevB, kBlockStrokeHeader},
    {u"OldHd", kBlockOldHd, kBlockStrokeHeader},
    {u"NewHd", kBlockNewHd, kBlockStrokeHeader},
    {u"EventPt", kBlockEventPt, kBlockStrokeHeader},
    {u"Recorded", kBlockRecorded, kBlockStrokeHeader},
    {u"RandSeed", kBlockRandSeed, kBlockStrokeHeader},
    {u"", kBlockKindCount, kBlockNeutral},
};

namespace {

// "//" and 75 "=".
constexpr const char16_t* kBanner = u"//===========================================================================";

// Rejects the last row (20) along with negative kinds, so the functions below treat that row as
// outside the table.
bool InTable(int32_t kind) { return kind >= 0 && kind < kBlockKindCount; }

// Counts UTF-16 units up to the terminating zero; the pointer must not be null.
int32_t TextLength(const char16_t* text) {
  int32_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// A line and its CR LF as the disk file's text-line writer puts them; the
// same bytes in a memory stream, whose own line writer adds a NUL.
ResultCode Line(vCStream& stream, const vCString& text) {
  static const char16_t kLineEnd[2] = {u'\r', u'\n'};
  // An empty text skips this write and leaves just the line end, which is how the blank lines of
  // the head are made.
  if (!text.IsEmpty()) {
    // WriteRaw counts bytes and GetLength counts UTF-16 units, hence the factor 2: "ab" goes out
    // as 4 bytes.
    const ResultCode code = stream.WriteRaw(text.GetBuffer(), 2 * text.GetLength());
    if (code != kResultSuccess) return code;
  }
  return stream.WriteRaw(kLineEnd, static_cast<int32_t>(sizeof(kLineEnd)));
}

ResultCode Lines(vCStream& stream, std::initializer_list<const char16_t*> lines) {
  for (const char16_t* text : lines) {
    const ResultCode code = Line(stream, vCString(text));
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

}  // namespace

const char16_t* ScriptBlockName(int32_t kind) { return InTable(kind) ? kScriptBlockTable[kind].name : u""; }

vCString MakeBlockTag(int32_t kind, int32_t opening) {
  if (!InTable(kind)) return vCString();
  return vCString(opening != 0 ? u"<" : u"</") + vCString(kScriptBlockTable[kind].name) + vCString(u">");
}

// A Neutral parent lets a block open anywhere. Otherwise the parent must be the innermost open
// block, not merely one further out: Smooth has parent StrokeHeader (11), so it opens with
// innermost 11 but not with 10, even though StrokeHeader itself belongs in 10.
bool ScriptBlockMayOpenIn(int32_t kind, int32_t innermost) {
  if (!InTable(kind)) return false;
  const int32_t parent = kScriptBlockTable[kind].parent;
  return parent == kBlockNeutral || parent == innermost;
}

// Finds the ">" first, then compares the name between the brackets with the table. For
// "</StrokeEvent>" closing is 1, the name starts at 2, ">" is at 13, the name length is 11 and end
// becomes 14. Text without a match returns the untouched default, kind -1.
ScriptBlockTag ReadBlockTag(const vCString& text) {
  ScriptBlockTag tag;
  const int32_t length = text.GetLength();
  // Three characters is the least a tag with a name can have, and the check also makes text[1]
  // readable on the next line.
  if (length < 3 || text[0] != u'<') return tag;
  const int32_t closing = text[1] == u'/' ? 1 : 0;
  const int32_t first = 1 + closing;
  int32_t close = first;
  while (close < length && text[close] != u'>') ++close;
  if (close >= length) return tag;
  const int32_t nameLength = close - first;
  // Stops short of the empty last row; with it included, "</>" has a name length of 0 and would
  // match as kind 20.
  for (int32_t kind = 0; kind < kBlockKindCount; ++kind) {
    const char16_t* name = kScriptBlockTable[kind].name;
    // Equal lengths are required before comparing, so "ListItem" is not taken for the start of
    // "ListItemBinary" and name[i] stays inside the table's string.
    if (TextLength(name) != nameLength) continue;
    int32_t i = 0;
    while (i < nameLength && text[first + i] == name[i]) ++i;
    if (i == nameLength) {
      tag.kind = kind;
      tag.closing = closing;
      tag.end = close + 1;
      return tag;
    }
  }
  return tag;
}

vCString StripScriptLineLead(const vCString& text) { return text.TrimmedLeft(vCString(kScriptLineLead)); }

bool IsScriptCommentLine(const vCString& text) {
  const vCString stripped = StripScriptLineLead(text);
  // The length test comes first so that a blank or one-character line is never indexed past its
  // end.
  return stripped.GetLength() >= 2 && stripped[0] == u'/' && stripped[1] == u'/';
}

// Minutes are not carried into hours. 65432 ms gives 65 seconds and 1 minute, then 65 % 60 = 5 and
// 432 ms, so "1:5.432s"; 4500100 ms gives "75:0.100s".
vCString FormatElapsedTime(int64_t milliseconds) {
  // Clamped before the divisions because % keeps the sign in C++: -5 % 1000 is -5 and would put a
  // minus among the digits.
  if (milliseconds < 0) milliseconds = 0;
  const int64_t seconds = milliseconds / 1000;
  const int64_t minutes = seconds / 60;
  // Even the largest int64_t has 15 digits of minutes, and with ":59.999s" and the terminator that
  // needs 24 units.
  char16_t text[48];
  if (minutes != 0) {
    FormatWide(text, 48, u"%lld:%lld.%03llds", static_cast<long long>(minutes), static_cast<long long>(seconds % 60),
               static_cast<long long>(milliseconds % 1000));
  } else {
    FormatWide(text, 48, u"%lld.%03llds", static_cast<long long>(seconds % 60),
               static_cast<long long>(milliseconds % 1000));
  }
  return vCString(text);
}

vCString MakeGenericEventText(const vCString& name, const vCString& type, const vCString& value) {
  return vCString(u"\tCommandID: ") + name + vCString(u"\tParamType: ") + type + vCString(u"\tValue: { ") + value +
         vCString(u" }");
}

// Adds to what the line already holds. The written order differs from the record's: wheel comes
// before barrel. The record's penData, flag and inverted are not written here.
void AppendPointFields(vCString& line, const ScriptSampleRecord& sample) {
  line += vCString(u"\tLoc: (") + FormatExactFloatPair(sample.x, sample.y) + vCString(u")");
  line += vCString(u"\tPr: ") + ExactFloatText(sample.pressure);
  line += vCString(u"\tTi: ") + ExactFloatText(sample.tilt);
  line += vCString(u"\tRo: ") + ExactFloatText(sample.rotation);
  line += vCString(u"\tFw: ") + ExactFloatText(sample.wheel);
  line += vCString(u"\tBt: ") + ExactFloatText(sample.barrel);
}

// ---- binary data ----

vCString MakeBinaryDataLine(const uint8_t* bytes, int32_t count) {
  if (count < 0) count = 0;
  // Together with the clamp at zero this keeps the loop inside the buffer, which has room for 4
  // tabs, 200 characters and the terminator. A larger count is cut, so the caller has to split the
  // data.
  if (count > kScriptDataBytesPerLine) count = kScriptDataBytesPerLine;
  char16_t text[4 + kScriptDataBytesPerLine + 1];
  for (int32_t i = 0; i < 4; ++i) text[i] = u'\t';
  // Byte 0x41 becomes U+2541. Byte 0 becomes U+2500 rather than a zero unit, so it cannot end the
  // string early.
  for (int32_t i = 0; i < count; ++i) text[4 + i] = static_cast<char16_t>(kScriptDataCharBase + bytes[i]);
  text[4 + count] = 0;
  return vCString(text);
}

ResultCode WriteBinaryDataLines(vCStream& stream, const uint8_t* data, int64_t size) {
  if (data == nullptr || size <= 0) return kResultSuccess;
  // A disk file hands every write to the system: a painting of megabytes
  // goes in pieces of a few hundred lines rather than a line at a time.
  constexpr int32_t kLinesPerPiece = 320;
  vCMemFile piece;
  int64_t done = 0;
  // Each pass fills one piece. 70401 bytes make 353 lines: the first piece takes 320 lines or
  // 64000 bytes, the second 32 full lines and one line holding the last byte.
  while (done < size) {
    int32_t lines = 0;
    // The piece is reused, so it is emptied before refilling; a shorter last piece would otherwise
    // still end in lines of the one before, and CopyFrom below takes the whole length.
    piece.Rewind();
    (void)piece.SetLength(0);
    while (done < size && lines < kLinesPerPiece) {
      const int64_t left = size - done;
      // The comparison is made in 64 bits and the cast follows it, so data beyond the int32_t
      // range is not truncated.
      const int32_t count = left < kScriptDataBytesPerLine ? static_cast<int32_t>(left) : kScriptDataBytesPerLine;
      const ResultCode code = Line(piece, MakeBinaryDataLine(data + done, count));
      if (code != kResultSuccess) return code;
      done += count;
      ++lines;
    }
    const ResultCode code = stream.CopyFrom(piece, 0, piece.GetLength());
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

// Tabs are not skipped: a start on one of them returns 0. The index must be that of the first data
// character, 4 on a line as written or 0 once its lead is stripped. A count equal to capacity does
// not tell whether more data follows.
int32_t ReadBinaryDataRun(const vCString& text, int32_t from, uint8_t* out, int32_t capacity) {
  int32_t count = 0;
  for (int32_t i = from < 0 ? 0 : from; i < text.GetLength() && count < capacity; ++i) {
    const char16_t c = text[i];
    // A closing brace, a tab or a line end lies outside U+2500 to U+25FF and ends the run.
    if (c < kScriptDataCharBase || c > kScriptDataCharBase + 0xFF) break;
    out[count++] = static_cast<uint8_t>(c - kScriptDataCharBase);
  }
  return count;
}

vCString BinaryDataClosingLine(const vCString& what) {
  return vCString(u"    }    // End of ") + what + vCString(u" binary data.");
}

// ---- the head ----

ResultCode WriteScriptHead(vCStream& stream, const ScriptHeadValues& values, int64_t* headerEnd) {
  // The mark has to be the first thing in the file. From here each step runs only while code is
  // still success, so the first failure is what gets returned.
  ResultCode code = stream.WriteBOM();
  if (code == kResultSuccess)
    code = Lines(stream, {kBanner, kBanner, u"//                            Tintora Script File.", kBanner, kBanner, u"",
                          u"", kBanner, u"// Version Block - Script version and Tintora version:", kBanner, u"",
                          u"<Version>"});
  if (code == kResultSuccess) code = Line(stream, vCString(u"    Tintora Version: ") + values.version);
  if (code == kResultSuccess) code = Line(stream, vCString(u"    Tintora Build: ") + values.build);
  if (code == kResultSuccess) code = Line(stream, vCString(u"    Korvane Edition: Yes"));
  if (code == kResultSuccess) code = Line(stream, ConcatFloat(vCString(u"    Script Version: "), 1.0f));
  if (code == kResultSuccess)
    code = Lines(stream, {u"</Version>", u"", u"", kBanner,
                          u"// Header block - Info about the painting/person who generated this script:", kBanner, u"",
                          u"<Header>"});
  // Covers the project lines alone; the mask edge map lines further down are written with or
  // without a painting.
  if (code == kResultSuccess && values.hasPainting != 0) {
    code = Line(stream, vCString(u"    // === Project data"));
    // Quoting escapes quotes and line feeds, so a painting name cannot break its line in two.
    if (code == kResultSuccess) code = Line(stream, vCString(u"    Painting Name: ") + QuoteScriptText(values.paintingName));
    if (code == kResultSuccess)
      code = Line(stream, vCString(u"    Painting Width: ") + vCString(static_cast<int>(values.paintingWidth)));
    if (code == kResultSuccess)
      code = Line(stream, vCString(u"    Painting Height: ") + vCString(static_cast<int>(values.paintingHeight)));
    if (code == kResultSuccess) code = Line(stream, ConcatFloat(vCString(u"    Painting DPI: "), values.paintingDpi));
  }
  if (code == kResultSuccess)
    code = Line(stream, vCString(u"    Mask Edge Map Width: ") + vCString(static_cast<int>(values.edgeMapWidth)));
  if (code == kResultSuccess)
    code = Line(stream, vCString(u"    Mask Edge Map Height: ") + vCString(static_cast<int>(values.edgeMapHeight)));
  // Must stand between the last field and "</Header>": text inserted at this position then still
  // falls inside the block. After a failure *headerEnd keeps its old value.
  if (code == kResultSuccess && headerEnd != nullptr) *headerEnd = stream.GetPosition();
  if (code == kResultSuccess) code = Lines(stream, {u"</Header>", u"", u""});
  return code;
}

// Without data the block is still complete: the line ending in "{" is followed directly by the
// closing brace line.
ResultCode WriteStartupFeatures(vCStream& stream, const uint8_t* data, int64_t size) {
  ResultCode code = Lines(stream, {kBanner, u"// Tintora project features. Sets the startup state of the script:", kBanner,
                                   u"", u"<StartupFeatures>", u"    Script Startup Features: {"});
  if (code == kResultSuccess) code = WriteBinaryDataLines(stream, data, size);
  if (code == kResultSuccess) code = Line(stream, BinaryDataClosingLine(vCString(u"Script startup feature")));
  if (code == kResultSuccess) code = Lines(stream, {u"</StartupFeatures>", u"", u""});
  return code;
}

ResultCode WriteEventsOpening(vCStream& stream) {
  return Lines(stream, {kBanner, u"// Script data follows:", kBanner, u"", u"<Events>"});
}

// Writes no tags of its own, since the lines belong inside the Header block. It writes wherever
// the stream stands, so positioning is the caller's part.
ResultCode WriteAuthorBlock(vCStream& stream, const ScriptAuthorValues& values) {
  // Filled with zeros, so the 11 characters set below are already terminated.
  char16_t flags[16] = {};
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  flags[0] = u'0';
  flags[1] = u'x';
  flags[2] = u'0';
  // Takes the hexadecimal digits from the highest down: i = 0 shifts by 28, i = 7 by 0. 0x12AB34CD
  // becomes "0x012AB34CD" with the fixed zero in front.
  for (int32_t i = 0; i < 8; ++i) flags[3 + i] = kHex[(values.featureFlags >> (28 - 4 * i)) & 0xFu];
  ResultCode code = Line(stream, vCString(u"    // === Author data"));
  if (code == kResultSuccess) code = Line(stream, vCString(u"    Author Name: ") + QuoteScriptText(values.authorName));
  if (code == kResultSuccess) code = Line(stream, vCString(u"    Script Name: ") + QuoteScriptText(values.scriptName));
  if (code == kResultSuccess) code = Line(stream, vCString(u"    Comment: ") + QuoteScriptText(values.comment));
  if (code == kResultSuccess) code = Line(stream, vCString(u"    Script Type: ") + QuoteScriptText(values.scriptType));
  if (code == kResultSuccess) code = Line(stream, vCString(u"    Script Feature Flags: ") + vCString(flags));
  // One exit for two cases: an earlier failure returns its code, a missing preview returns
  // success.
  if (code != kResultSuccess || values.previewPng == nullptr || values.previewSize <= 0) return code;
  code = Line(stream, vCString(u"    Preview Image: {"));
  if (code == kResultSuccess) code = WriteBinaryDataLines(stream, values.previewPng, values.previewSize);
  if (code == kResultSuccess) code = Line(stream, BinaryDataClosingLine(vCString(u"preview image")));
  return code;
}
