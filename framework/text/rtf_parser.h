#pragma once
// CRTFParser: rich text in and out as RTF, the form the clipboard carries and
// text layers are stored in. One parser serves one read or one write.
//
// The reader is a control-word state machine over a small vocabulary: bold,
// italic, underline, the four custom bytes (chcusta..chcustd), size, colour,
// font, alignment and indents, paragraph, line and page breaks (a line break is
// a carriage return of the model, a page break a paragraph's end), tabs, table
// cells (a tab between the cells of a row, a line feed after it), field
// results, numbered footnote marks, typographic characters, Unicode escapes and
// bytes of a code page. Everything else is read and passed over, and the groups
// of header, footer, footnote, picture, information and other such destinations
// are skipped whole. A change of character or paragraph state is pending until
// the next character, which turns it into a run or a paragraph record of the
// model. Bytes past ASCII, escaped or raw, are decoded in the code page of the
// current font's character set, or else in the one the header names
// (\ansicpgN). Text without \fs is 12 points, RTF's default, except in our own
// writer's output (its generator group says so), where it is the model's 16.
// Groups nest at most 1,000 deep; deeper input is malformed.
//
// Input units are bytes when the stream is in 8-bit text mode, else
// little-endian 16-bit values, taken as the characters they are.
//
// The writer emits only what the model holds, as ASCII: Windows-1252 header,
// font table with each font's character set, colour table, then the text with
// \'xx for U+00A0..U+00FF in fonts read as Windows-1252, \line for a carriage
// return and \uN? for every other character past ASCII. What the reader gives
// writes and reads back to the same model.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/core/stream.h"
#include "framework/core/wide_string.h"
#include "framework/text/rich_text.h"
#include "platform/code_pages.h"

// The character state of the reader: the run it would emit, the number of
// fallback units each \uN is followed by, and whether it changed since the last
// emitted run.
struct RtfCharState {
  CRichText::CCharProp props;
  uint8_t unicodeSkip = 1;
  int32_t pending = 1;
};

struct RtfParaState {
  CRichText::CParaProp props;
  int32_t pending = 1;
};

// Read and kept, never handed to the model.
struct RtfSectionState {
  int32_t columns = 0;
  uint8_t breakKind = 0;
  int32_t pageNumberX = 0;
  int32_t pageNumberY = 0;
  uint8_t pageNumberFormat = 0;
  int32_t pending = 1;
};

struct RtfDocState {
  int32_t paperWidth = 0;
  int32_t paperHeight = 0;
  int32_t marginLeft = 0;
  int32_t marginTop = 0;
  int32_t marginRight = 0;
  int32_t marginBottom = 0;
  int32_t firstPage = 0;
  uint8_t facingPages = 0;
  uint8_t landscape = 0;
  int32_t pending = 1;
};

// The states a group restores when it closes.
struct RtfGroupState : public vCBaseObject {
  RtfGroupState* next = nullptr;
  RtfCharState chars;
  RtfParaState para;
  RtfSectionState section;
  RtfDocState document;
  CRichText::CFontProp font;
  int32_t destination = 0;
  int32_t inputState = 0;
};

class CRTFParser : public vCBaseObject {
 public:
  CRTFParser();
  virtual ~CRTFParser();
  CRTFParser(const CRTFParser&) = delete;
  CRTFParser& operator=(const CRTFParser&) = delete;

  // ---- reading ----
  // With insert position -1 the model becomes what the stream holds (Parse);
  // otherwise the RTF is read into a model of its own and inserted at the
  // position, leaving the given model untouched when the read fails.
  ResultCode Read(vCStream& stream, CRichText& text, int64_t byte_limit, int32_t insert_position);
  // Clears the model and reads into it from the stream's position, at most
  // byte_limit bytes (0 or less: to the end). Reading stops at the brace that
  // closes the outermost group. 0; 13 when the input ends inside groups (the
  // model keeps what was read); 17 for malformed input (a bad hexadecimal digit,
  // a brace closing no group, groups nested too deep, input ending inside a
  // control word); 5 when memory runs out. A failed read leaves what was read
  // so far.
  ResultCode Parse(vCStream& stream, CRichText& text, int64_t byte_limit);

  // ---- writing ----
  // Writes the code units first..last of the model (last clamped to the text)
  // as RTF followed by one 0 byte (two in wide mode). Nothing at all for an
  // empty text or an empty range. A failing stream write ends the output with
  // its result.
  ResultCode Write(vCStream& stream, const CRichText& text, int32_t first, int32_t last);
  // Appends the low byte of every unit of the string to the output buffer.
  ResultCode WriteString(vCStream& stream, const vCString& string);
  ResultCode FlushOutput(vCStream& stream);
  // Every output byte followed by a 0 byte, for callers that want 16-bit units.
  void SetWideOutput(int32_t flag) { wide_output_ = flag; }

 private:
  // ---- reading ----
  int32_t GetChar();
  void UngetChar(int32_t unit);
  bool FillBuffer();
  ResultCode ParseKeyword();
  ResultCode TranslateKeyword(const char* name, int32_t parameter, bool has_parameter);
  ResultCode ApplyProperty(int32_t property, int32_t value);
  void ChangeDestination(int32_t destination);
  void ParseSpecialKeyword(int32_t kind, int32_t parameter, bool has_parameter);
  // escaped: the character came from an escape (\'xx, \uN, \{ ...), so it is
  // text even where a raw ';' would end a font or colour entry.
  ResultCode ParseChar(int32_t c, bool escaped);
  ResultCode PutChar(int32_t c);
  ResultCode PutByte(uint8_t b);
  ResultCode PushState();
  ResultCode PopState();
  ResultCode EmitParagraph();
  // The line feed at the index starts a paragraph (appended or turned into one).
  void StartParagraphAt(int32_t index);
  // The look of the model's last paragraph record (all zero without one).
  CRichText::CParaProp LastParagraphLook() const;
  ResultCode EndCell();
  ResultCode EndRow();
  ResultCode PutFootnoteMark();
  // The character state \plain returns to: the default font and size.
  RtfCharState PlainCharState() const;
  // Consumes the fallback token after \uN that starts with the unit: a raw
  // character, a control word with its parameter, a control symbol or an
  // escaped byte.
  void SkipFallbackToken(int32_t c);
  int32_t CurrentCodePage() const;
  void FreeGroups();

  // ---- writing ----
  ResultCode PutOutput(const char* ascii);
  ResultCode PutOutputByte(uint8_t byte);
  ResultCode PutNumber(int64_t value);
  ResultCode PutFontName(const vCString& name);

  int32_t group_depth_ = 0;
  int32_t skip_unknown_ = 0;
  int32_t binary_count_ = 0;
  int32_t last_parameter_ = 0;
  int32_t paragraph_start_ = 0;
  int32_t destination_ = 0;
  int32_t input_state_ = 0;
  int32_t hex_value_ = 0;
  int32_t hex_digits_ = 0;
  int32_t fallback_left_ = 0;  // \uN fallback tokens still to pass over
  int32_t default_font_ = 0;   // \deffN
  float default_size_ = 12.0f;
  // Whether the paragraph under way holds any character yet.
  int32_t para_has_text_ = 0;
  // The index of the last line feed, and the paragraph start before it.
  int32_t last_break_ = -1;
  int32_t start_before_break_ = 0;
  // Where the table cell under way starts, and the tab of the last cell.
  int32_t cell_start_ = 0;
  int32_t last_cell_tab_ = -1;
  int32_t footnotes_ = 0;
  vCString generator_;
  RtfCharState chars_;
  RtfParaState para_;
  RtfSectionState section_;
  RtfDocState document_;
  CRichText::CFontProp font_;
  uint32_t red_ = 0;
  uint32_t green_ = 0;
  uint32_t blue_ = 0;
  int32_t code_page_ = 1252;
  uint8_t multibyte_count_ = 0;
  uint8_t multibyte_[4] = {};
  vCArray<uint32_t> colours_;
  // The code page of each font of the table that names one: pairs of font
  // number and code page.
  vCArray<int32_t> font_pages_;
  RtfGroupState* groups_ = nullptr;
  plat::CodePageDecoder decoder_;

  vCStream* stream_ = nullptr;
  CRichText* model_ = nullptr;
  int64_t end_position_ = 0;
  int32_t eight_bit_ = 1;
  uint8_t buffer_[1024] = {};
  int32_t buffer_position_ = 0;
  int32_t buffer_fill_ = 0;
  int32_t pushed_back_ = -1;
  int32_t wide_output_ = 0;
};
