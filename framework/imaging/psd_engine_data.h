#pragma once
// CPsdEngineDataParser: reads the engine data of a Photoshop text layer (the raw
// data item of its "TxLr" descriptor) into a CRichText.
//
// Engine data is a PostScript-like text: dictionaries "<<" ... ">>", arrays
// "[" ... "]", keys beginning with "/", numbers, true and false, and strings in
// parentheses that hold UTF-16 text behind a byte-order mark. The parser builds no
// tree. It reads the data straight from the stream token by token and keeps one
// state for where it is (the engine dictionary, a style run, a paragraph run, a
// font of the font set, ...), a stack of the states of the open dictionaries, and
// one record of each kind being collected. A record is handed to the rich text
// when the dictionary that holds it closes.
//
// Malformed text does not fail: unknown keys are ignored and the parse ends at the
// end of the data or when the outermost dictionary closes. Failures: 6 for a ">>"
// with no open dictionary and for stepping back before the stream's start, 5 when
// memory runs out.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"
#include "framework/text/rich_text.h"

class vCStream;

// One row of the parser's keyword table.
struct EngineDataKeyword {
  const char16_t* keyword;
  int32_t kind;   // 0 changes the state or skips a block, 1 delivers a property value
  int32_t value;  // kind 0: the new state or kSkipBlock; kind 1: the property
};

class CPsdEngineDataParser {
 public:
  // Where the parser stands.
  enum State : int32_t {
    kOutside = 0,
    kEngineDict = 1,  // the engine or the resource dictionary
    kStyleRun = 2,
    kRunArray = 3,
    kStyleRunArray = 4,
    kParagraphRun = 5,
    kParagraphRunArray = 6,
    kStyleSheetData = 7,
    kFontSet = 8,
    kFontSetFont = 9,
    kFillColour = 10,
  };

  // The values that kind-1 keywords deliver.
  enum Property : int32_t {
    kPropText = 0,
    kPropFontIndex,
    kPropSize,
    kPropBold,
    kPropItalic,
    kPropUnderline,
    kPropColourValues,
    kPropRunLengths,
    kPropFontName,
    kPropScript,
    kPropFontType,
    kPropJustification,
  };

  // The value of a kind-0 keyword that skips the block after it.
  static constexpr int32_t kSkipBlock = -1;
  static constexpr int32_t kBufferSize = 1024;

  CPsdEngineDataParser();
  CPsdEngineDataParser(const CPsdEngineDataParser&) = delete;
  CPsdEngineDataParser& operator=(const CPsdEngineDataParser&) = delete;

  // Reads the engine data that starts at the stream's position into the rich text
  // (cleared first, compacted at the end). A length of 0 or below reads up to the
  // end of the stream; a length is never followed past the stream's end. The parse
  // may stop anywhere inside the data: the caller seeks past it afterwards.
  ResultCode Parse(vCStream& stream, CRichText& target, int64_t length);

  // The collected run, paragraph and font records back to their defaults.
  void Reset();

 private:
  enum Mode : int32_t { kMode8 = 0, kModeBigEndian = 1, kModeLittleEndian = 2 };

  // Fills the buffer behind its unread bytes when fewer than `wanted` remain.
  void Refill(int32_t wanted);
  // The stream position of the buffer's next unread byte.
  int64_t StreamPositionOfReadPosition() const;
  // The next character in the current mode; 0 when the data has ended (and for a
  // lone FE or FF byte).
  char16_t ReadChar();
  // Steps back over `count` bytes that were read.
  ResultCode GiveBack(int32_t count);
  bool BufferEmpty();

  ResultCode ReadToken(vCString& token);
  ResultCode HandleToken(const vCString& token, CRichText& target);
  ResultCode SkipBlock();
  ResultCode LeaveDictionary(CRichText& target);
  ResultCode SetValue(int32_t property, const vCString& value, CRichText& target);

  vCStream* stream_ = nullptr;
  int64_t end_ = 0;           // stream position past the last byte of the data
  int64_t bufferStart_ = 0;   // stream position of buffer_[0]
  uint8_t buffer_[kBufferSize] = {};
  int32_t readPosition_ = 0;
  int32_t byteCount_ = 0;
  int32_t mode_ = kMode8;
  bool lastIn8BitMode_ = false;  // the last character came from the 8-bit mode

  vCArray<int32_t> stateStack_;
  int32_t state_ = kOutside;
  CRichText::CCharProp charProps_;
  CRichText::CParaProp paragraph_;
  CRichText::CFontProp font_;
};
