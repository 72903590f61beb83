#include "framework/imaging/psd_engine_data.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "framework/core/stream.h"
#include "framework/core/string_array.h"

namespace {

using Parser = CPsdEngineDataParser;

// Searched in this order; the first keyword the token starts with, followed by
// nothing or one blank, wins (so "/Font" never takes a "/FontSize" token).
const EngineDataKeyword kKeywords[] = {
    {u"/EngineDict", 0, Parser::kEngineDict},
    {u"/ResourceDict", 0, Parser::kEngineDict},
    {u"/DocumentResources", 0, Parser::kSkipBlock},
    {u"/Text", 1, Parser::kPropText},
    {u"/ParagraphRun", 0, Parser::kParagraphRun},
    {u"/StyleRun", 0, Parser::kStyleRun},
    {u"/RunArray", 0, Parser::kRunArray},
    {u"/StyleSheetData", 0, Parser::kStyleSheetData},
    {u"/Font", 1, Parser::kPropFontIndex},
    {u"/FontSize", 1, Parser::kPropSize},
    {u"/FauxBold", 1, Parser::kPropBold},
    {u"/FauxItalic", 1, Parser::kPropItalic},
    {u"/Underline", 1, Parser::kPropUnderline},
    {u"/FillColor", 0, Parser::kFillColour},
    {u"/Values", 1, Parser::kPropColourValues},
    {u"/RunLengthArray", 1, Parser::kPropRunLengths},
    {u"/FontSet", 0, Parser::kFontSet},
    {u"/Name", 1, Parser::kPropFontName},
    {u"/Script", 1, Parser::kPropScript},
    {u"/FontType", 1, Parser::kPropFontType},
    {u"/Justification", 1, Parser::kPropJustification},
    {u"/GridInfo", 0, Parser::kSkipBlock},
    {u"/Rendered", 0, Parser::kSkipBlock},
    {u"/StrokeColor", 0, Parser::kSkipBlock},
};

const char16_t kWhitespace[] = u"\t \n\r";

int32_t LiteralLength(const char16_t* text) {
  int32_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

bool StartsWith(const vCString& text, const char16_t* prefix, int32_t prefix_length) {
  if (text.GetLength() < prefix_length) return false;
  for (int32_t i = 0; i < prefix_length; ++i) {
    if (text[i] != prefix[i]) return false;
  }
  return true;
}

bool Contains(const vCString& text, const char16_t* part) {
  const int32_t n = LiteralLength(part);
  const int32_t length = text.GetLength();
  for (int32_t i = 0; i + n <= length; ++i) {
    int32_t j = 0;
    while (j < n && text[i + j] == part[j]) ++j;
    if (j == n) return true;
  }
  return false;
}

// One pair of parentheses around the value goes.
void StripParentheses(vCString& value) {
  const int32_t length = value.GetLength();
  if (length >= 2 && value[0] == u'(' && value[length - 1] == u')') {
    value = value.Mid(1, length - 2);
  }
}

// The leading decimal number of the text as the run-time library's text-to-float
// conversion reads it, but the same under every locale; 0 when there is none.
double ParseDecimal(const vCString& piece) {
  char narrow[64];
  int32_t n = 0;
  const int32_t length = piece.GetLength();
  int32_t i = 0;
  while (i < length && (piece[i] == u' ' || piece[i] == u'\t' || piece[i] == u'\n' || piece[i] == u'\r')) ++i;
  if (i < length && piece[i] == u'+') ++i;
  for (; i < length && n < static_cast<int32_t>(sizeof(narrow)) - 1; ++i) {
    const char16_t c = piece[i];
    if (c > 0x7F) break;
    narrow[n++] = static_cast<char>(c);
  }
  narrow[n] = 0;
  double value = 0;
  const std::from_chars_result result = std::from_chars(narrow, narrow + n, value);
  return result.ec == std::errc() ? value : 0.0;
}

// A colour component 0..1 as the low 8 bits of its value times 255, rounded.
uint32_t ComponentByte(const vCString& piece) {
  const float scaled = static_cast<float>(ParseDecimal(piece)) * 255.0f;
  if (!(scaled > -1.0e9f && scaled < 1.0e9f)) return 0;
  return static_cast<uint32_t>(std::lround(scaled)) & 0xFFu;
}

// The pieces of an array value such as "[ 1.0 0.5 0.0 ]" between its blanks.
int32_t SplitArray(const vCString& value, vCArray<vCString>& pieces) {
  vCString inner = value;
  inner.TrimSet(u" []");
  return inner.SplitByChar(pieces, u' ');
}

}  // namespace

CPsdEngineDataParser::CPsdEngineDataParser() { Reset(); }

void CPsdEngineDataParser::Reset() {
  charProps_ = CRichText::CCharProp();
  paragraph_ = CRichText::CParaProp();
  font_ = CRichText::CFontProp();
}

// ---- characters ----

int64_t CPsdEngineDataParser::StreamPositionOfReadPosition() const {
  return bufferStart_ + readPosition_;
}

void CPsdEngineDataParser::Refill(int32_t wanted) {
  const int32_t unread = byteCount_ - readPosition_;
  if (unread >= wanted) return;
  const int64_t next = bufferStart_ + byteCount_;
  if (next >= end_) return;
  if (readPosition_ > 0) {
    std::memmove(buffer_, buffer_ + readPosition_, static_cast<size_t>(unread));
    bufferStart_ += readPosition_;
    readPosition_ = 0;
    byteCount_ = unread;
  }
  int64_t n = kBufferSize - byteCount_;
  if (n > end_ - next) n = end_ - next;
  if (n <= 0) return;
  if (stream_->GetPosition() != next && stream_->Seek(next) != kResultSuccess) return;
  // A short or failed read keeps the bytes that did arrive.
  stream_->ReadRaw(buffer_ + byteCount_, static_cast<int32_t>(n));
  int64_t got = stream_->GetPosition() - next;
  if (got < 0) got = 0;
  if (got > n) got = n;
  byteCount_ += static_cast<int32_t>(got);
}

bool CPsdEngineDataParser::BufferEmpty() {
  Refill(1);
  return readPosition_ >= byteCount_;
}

char16_t CPsdEngineDataParser::ReadChar() {
  lastIn8BitMode_ = false;
  for (;;) {
    if (mode_ == kMode8) {
      Refill(2);
      if (readPosition_ >= byteCount_) return 0;
      const uint8_t byte = buffer_[readPosition_++];
      if (byte != 0xFE && byte != 0xFF) {
        lastIn8BitMode_ = true;
        return byte;
      }
      if (readPosition_ >= byteCount_) return 0;
      const uint8_t next = buffer_[readPosition_];
      if (byte == 0xFE && next == 0xFF) {
        ++readPosition_;
        mode_ = kModeBigEndian;
        continue;
      }
      if (byte == 0xFF && next == 0xFE) {
        ++readPosition_;
        mode_ = kModeLittleEndian;
        continue;
      }
      return 0;
    }
    // Two bytes of the unit and the one after it, which decides a closing ')'.
    Refill(3);
    if (byteCount_ - readPosition_ < 2) {
      mode_ = kMode8;
      continue;
    }
    const uint8_t first = buffer_[readPosition_];
    const uint8_t second = buffer_[readPosition_ + 1];
    readPosition_ += 2;
    const uint8_t high = mode_ == kModeBigEndian ? first : second;
    const uint8_t low = mode_ == kModeBigEndian ? second : first;
    const char16_t unit = static_cast<char16_t>((high << 8) | low);
    if (unit == u'\\') {
      // The escaped byte stands for itself: "(", ")" and "\" inside the string.
      if (readPosition_ >= byteCount_) return 0;
      return buffer_[readPosition_++];
    }
    if (high == ')') {
      // The string's closing parenthesis: its second byte becomes the CR that
      // ends the token once the reading is back to single bytes.
      --readPosition_;
      buffer_[readPosition_] = 13;
      mode_ = kMode8;
      return u')';
    }
    if (low == ')' && readPosition_ < byteCount_ && buffer_[readPosition_] == 10) {
      mode_ = kMode8;
      return u')';
    }
    return unit;
  }
}

ResultCode CPsdEngineDataParser::GiveBack(int32_t count) {
  if (readPosition_ >= count) {
    readPosition_ -= count;
    return kResultSuccess;
  }
  const int64_t target = StreamPositionOfReadPosition() - count;
  if (target < 0) return kResultBadParameter;
  const ResultCode code = stream_->Seek(target);
  if (code != kResultSuccess) return code;
  bufferStart_ = target;
  readPosition_ = 0;
  byteCount_ = 0;
  Refill(kBufferSize);
  return kResultSuccess;
}

// ---- tokens ----

ResultCode CPsdEngineDataParser::ReadToken(vCString& token) {
  token.Delete(0, token.GetLength());
  mode_ = kMode8;
  bool previous_single_byte = false;
  while (!BufferEmpty()) {
    const char16_t c = ReadChar();
    if (c == 0) continue;
    // The token rules hold for characters read in 8-bit mode only, never inside a
    // UTF-16 string.
    const bool read_single = lastIn8BitMode_;
    const int32_t length = token.GetLength();
    if (read_single) {
      if (c == 10 || c == 13) break;
      if (c == u'/' && length + 1 > 2) {
        const ResultCode code = GiveBack(1);
        if (code != kResultSuccess) return code;
        break;
      }
      if ((c == u'<' || c == u'>') && length > 0 && previous_single_byte && token[length - 1] == c) {
        if (length + 1 > 2) {
          token.Delete(length - 1, 1);
          const ResultCode code = GiveBack(2);
          if (code != kResultSuccess) return code;
          break;
        }
        const ResultCode code = token.InsertChar(c, length);
        if (code != kResultSuccess) return code;
        break;
      }
    }
    const ResultCode code = token.InsertChar(c, length);
    if (code != kResultSuccess) return code;
    previous_single_byte = read_single;
  }
  token.TrimSet(kWhitespace);
  return kResultSuccess;
}

ResultCode CPsdEngineDataParser::SkipBlock() {
  int32_t depth = 0;
  vCString token;
  while (!BufferEmpty()) {
    const ResultCode code = ReadToken(token);
    if (code != kResultSuccess) return code;
    if (StartsWith(token, u"<<", 2)) {
      ++depth;
    } else if (StartsWith(token, u">>", 2)) {
      if (--depth <= 0) return kResultSuccess;
    }
  }
  return kResultSuccess;
}

ResultCode CPsdEngineDataParser::HandleToken(const vCString& token, CRichText& target) {
  if (token.IsEmpty()) return kResultSuccess;
  if (StartsWith(token, u"<<", 2)) {
    const ResultCode code = stateStack_.Add(state_);
    if (code != kResultSuccess) return code;
    if (state_ == kFontSet) state_ = kFontSetFont;
    return kResultSuccess;
  }
  if (StartsWith(token, u">>", 2)) return LeaveDictionary(target);

  const int32_t length = token.GetLength();
  for (const EngineDataKeyword& row : kKeywords) {
    const int32_t n = LiteralLength(row.keyword);
    if (!StartsWith(token, row.keyword, n)) continue;
    if (length > n && !(token[n] == u' ')) continue;
    if (row.kind == 0) {
      if (row.value == kSkipBlock) return SkipBlock();
      if (row.value == kRunArray) {
        state_ = state_ == kStyleRun ? kStyleRunArray : (state_ == kParagraphRun ? kParagraphRunArray : kRunArray);
      } else {
        state_ = row.value;
      }
      return kResultSuccess;
    }
    vCString value = length > n ? token.Mid(n + 1, length - n - 1) : vCString();
    value.TrimSet(kWhitespace);
    return SetValue(row.value, value, target);
  }
  return kResultSuccess;
}

ResultCode CPsdEngineDataParser::LeaveDictionary(CRichText& target) {
  if (stateStack_.count == 0) return kResultBadParameter;
  const int32_t left = state_;
  const int32_t back = stateStack_.data[stateStack_.count - 1];
  stateStack_.RemoveAt(stateStack_.count - 1);
  state_ = back;
  ResultCode code = kResultSuccess;
  if (back == kStyleRunArray && left == kStyleSheetData) {
    code = target.ApplyCharProps(charProps_, false);
    charProps_ = CRichText::CCharProp();
  } else if (back == kParagraphRun && (left == kRunArray || left == kParagraphRunArray)) {
    code = target.ApplyParaProps(paragraph_, false);
    paragraph_ = CRichText::CParaProp();
  } else if (back == kFontSet && left == kFontSetFont) {
    font_.id = target.fonts.count;
    code = target.AppendFontProp(font_);
    font_ = CRichText::CFontProp();
  }
  return code;
}

ResultCode CPsdEngineDataParser::SetValue(int32_t property, const vCString& value, CRichText& target) {
  switch (state_) {
    case kEngineDict:
      if (property == kPropText) {
        vCString text = value;
        StripParentheses(text);
        target.Clear();
        return target.AppendText(text);
      }
      break;
    case kStyleRunArray:
      if (property == kPropRunLengths) {
        vCArray<vCString> pieces;
        const int32_t count = SplitArray(value, pieces);
        if (count == target.runs.count) {
          int32_t start = 0;
          for (int32_t i = 0; i < count; ++i) {
            target.runs.data[i].start = start;
            start += pieces.data[i].ToInt();
          }
        }
      }
      break;
    case kParagraphRun:
    case kParagraphRunArray:
      if (property == kPropJustification) {
        switch (value.ToInt()) {
          case 0: paragraph_.alignment = 0; break;
          case 1: paragraph_.alignment = 2; break;
          case 2: paragraph_.alignment = 1; break;
          default: break;
        }
      }
      break;
    case kStyleSheetData:
      switch (property) {
        case kPropFontIndex: charProps_.font = value.ToInt(); break;
        case kPropSize: charProps_.size = static_cast<float>(ParseDecimal(value)); break;
        case kPropBold: charProps_.bold = Contains(value, u"true") ? 1 : 0; break;
        case kPropItalic: charProps_.italic = Contains(value, u"true") ? 1 : 0; break;
        case kPropUnderline: charProps_.underline = Contains(value, u"true") ? 1 : 0; break;
        default: break;
      }
      break;
    case kFontSetFont:
      if (property == kPropFontName) {
        vCString name = value;
        StripParentheses(name);
        font_.faceName = name;
      }
      break;
    case kFillColour:
      if (property == kPropColourValues) {
        vCArray<vCString> pieces;
        const int32_t count = SplitArray(value, pieces);
        if (count == 3) {
          charProps_.colour = 0xFF000000u | (ComponentByte(pieces.data[0]) << 16) |
                              (ComponentByte(pieces.data[1]) << 8) | ComponentByte(pieces.data[2]);
        } else if (count >= 4) {
          charProps_.colour = (ComponentByte(pieces.data[0]) << 24) | (ComponentByte(pieces.data[1]) << 16) |
                              (ComponentByte(pieces.data[2]) << 8) | ComponentByte(pieces.data[3]);
        }
      }
      break;
    default:
      break;
  }
  return kResultSuccess;
}

// ---- the parse ----

ResultCode CPsdEngineDataParser::Parse(vCStream& stream, CRichText& target, int64_t length) {
  stream_ = &stream;
  readPosition_ = 0;
  byteCount_ = 0;
  mode_ = kMode8;
  stateStack_.Free();
  state_ = kOutside;
  Reset();
  target.Clear();

  const int64_t start = stream.GetPosition();
  const int64_t stream_end = stream.GetLength();
  bufferStart_ = start;
  // A length is a claim of the data: it never reaches past what the stream holds.
  end_ = stream_end;
  if (length > 0 && length < stream_end - start) end_ = start + length;
  Refill(kBufferSize);

  ResultCode code = kResultSuccess;
  vCString token;
  while (!BufferEmpty()) {
    code = ReadToken(token);
    if (code != kResultSuccess) break;
    if (token.IsEmpty()) continue;
    code = HandleToken(token, target);
    if (code != kResultSuccess) break;
    if (stateStack_.count == 0) break;
  }
  const ResultCode compacted = target.Compact();
  return code != kResultSuccess ? code : compacted;
}
