#include "framework/text/rtf_parser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

enum Destination : int32_t {
  kDestText = 0,
  kDestFontTable = 1,
  kDestFontEntry = 2,
  kDestColourTable = 3,
  kDestSkip = 4,
  // The text of the generator group, which tells our own output from others'.
  kDestGenerator = 5,
};

enum InputState : int32_t {
  kInputNormal = 0,
  kInputBinary = 1,
  kInputHex = 2,
};

enum KeywordKind : uint8_t {
  kKindChar,
  kKindDestination,
  kKindProperty,
  kKindSpecial,
};

enum Special : int32_t {
  kSpecialBinary,
  kSpecialHex,
  kSpecialSkipUnknown,
  kSpecialCell,
  kSpecialRow,
  kSpecialRowStart,
  kSpecialFootnoteMark,
};

// What a property keyword changes.
enum Property : int32_t {
  // character state
  kPropBold,
  kPropUnderline,
  kPropItalic,
  kPropCustomA,
  kPropCustomB,
  kPropCustomC,
  kPropCustomD,
  kPropFont,
  kPropFontSize,
  kPropCharset,
  kPropFamily,
  kPropPlain,
  kPropDefaultFont,
  kPropColour,
  kPropUnicodeSkip,
  kPropUnicode,
  // paragraph state
  kPropLeftIndent,
  kPropRightIndent,
  kPropFirstIndent,
  kPropAlignment,
  kPropParagraphDefaults,
  // the colour being built
  kPropRed,
  kPropGreen,
  kPropBlue,
  // section state
  kPropColumns,
  kPropSectionBreak,
  kPropPageNumberX,
  kPropPageNumberY,
  kPropPageNumberFormat,
  // document state
  kPropCodePage,
  kPropPaperWidth,
  kPropPaperHeight,
  kPropMarginLeft,
  kPropMarginRight,
  kPropMarginTop,
  kPropMarginBottom,
  kPropFirstPage,
  kPropFacingPages,
  kPropLandscape,
};

struct Keyword {
  const char* word;
  int32_t defaultValue;
  bool alwaysDefault;
  KeywordKind kind;
  int32_t index;
};

constexpr Keyword kKeywords[] = {
    {"b", 1, false, kKindProperty, kPropBold},
    {"ul", 1, false, kKindProperty, kPropUnderline},
    {"ulnone", 0, true, kKindProperty, kPropUnderline},
    {"i", 1, false, kKindProperty, kPropItalic},
    {"chcusta", 0, false, kKindProperty, kPropCustomA},
    {"chcustb", 0, false, kKindProperty, kPropCustomB},
    {"chcustc", 0, false, kKindProperty, kPropCustomC},
    {"chcustd", 0, false, kKindProperty, kPropCustomD},
    {"f", 0, false, kKindProperty, kPropFont},
    {"fs", 24, false, kKindProperty, kPropFontSize},
    {"fcharset", 0, false, kKindProperty, kPropCharset},
    {"fnil", 0, true, kKindProperty, kPropFamily},
    {"fswiss", 1, true, kKindProperty, kPropFamily},
    {"froman", 2, true, kKindProperty, kPropFamily},
    {"fmodern", 3, true, kKindProperty, kPropFamily},
    {"fscript", 4, true, kKindProperty, kPropFamily},
    {"fdecor", 5, true, kKindProperty, kPropFamily},
    {"plain", 0, false, kKindProperty, kPropPlain},
    {"deff", 0, false, kKindProperty, kPropDefaultFont},
    {"cf", 0, false, kKindProperty, kPropColour},
    {"uc", 1, false, kKindProperty, kPropUnicodeSkip},
    {"u", 63, false, kKindProperty, kPropUnicode},
    {"li", 0, false, kKindProperty, kPropLeftIndent},
    {"ri", 0, false, kKindProperty, kPropRightIndent},
    {"fi", 0, false, kKindProperty, kPropFirstIndent},
    {"qc", 1, true, kKindProperty, kPropAlignment},
    {"ql", 0, true, kKindProperty, kPropAlignment},
    {"qr", 2, true, kKindProperty, kPropAlignment},
    {"qj", 3, true, kKindProperty, kPropAlignment},
    {"pard", 0, true, kKindProperty, kPropParagraphDefaults},
    {"red", 0, false, kKindProperty, kPropRed},
    {"green", 0, false, kKindProperty, kPropGreen},
    {"blue", 0, false, kKindProperty, kPropBlue},
    {"ansicpg", 1252, false, kKindProperty, kPropCodePage},
    {"cols", 1, false, kKindProperty, kPropColumns},
    {"sbknone", 0, true, kKindProperty, kPropSectionBreak},
    {"sbkcol", 1, true, kKindProperty, kPropSectionBreak},
    {"sbkeven", 2, true, kKindProperty, kPropSectionBreak},
    {"sbkodd", 3, true, kKindProperty, kPropSectionBreak},
    {"sbkpage", 4, true, kKindProperty, kPropSectionBreak},
    {"pgnx", 0, false, kKindProperty, kPropPageNumberX},
    {"pgny", 0, false, kKindProperty, kPropPageNumberY},
    {"pgndec", 0, true, kKindProperty, kPropPageNumberFormat},
    {"pgnucrm", 1, true, kKindProperty, kPropPageNumberFormat},
    {"pgnlcrm", 2, true, kKindProperty, kPropPageNumberFormat},
    {"pgnucltr", 3, true, kKindProperty, kPropPageNumberFormat},
    {"pgnlcltr", 4, true, kKindProperty, kPropPageNumberFormat},
    {"paperw", 12240, false, kKindProperty, kPropPaperWidth},
    {"paperh", 15480, false, kKindProperty, kPropPaperHeight},
    {"margl", 1800, false, kKindProperty, kPropMarginLeft},
    {"margr", 1800, false, kKindProperty, kPropMarginRight},
    {"margt", 1440, false, kKindProperty, kPropMarginTop},
    {"margb", 1440, false, kKindProperty, kPropMarginBottom},
    {"pgnstart", 1, true, kKindProperty, kPropFirstPage},
    {"facingp", 1, true, kKindProperty, kPropFacingPages},
    {"landscape", 1, true, kKindProperty, kPropLandscape},
    {"par", 10, false, kKindChar, 10},
    {"\n", 10, false, kKindChar, 10},
    {"\r", 10, false, kKindChar, 10},
    {"tab", 9, false, kKindChar, 9},
    // A line break inside the paragraph: the carriage return the model keeps
    // for one.
    {"line", 13, false, kKindChar, 13},
    // The model has no pages; a page break ends the paragraph.
    {"page", 10, false, kKindChar, 10},
    // The typographic characters word processors write as words and symbols.
    {"ldblquote", 0x201C, false, kKindChar, 0x201C},
    {"rdblquote", 0x201D, false, kKindChar, 0x201D},
    {"lquote", 0x2018, false, kKindChar, 0x2018},
    {"rquote", 0x2019, false, kKindChar, 0x2019},
    {"endash", 0x2013, false, kKindChar, 0x2013},
    {"emdash", 0x2014, false, kKindChar, 0x2014},
    {"bullet", 0x2022, false, kKindChar, 0x2022},
    {"~", 0xA0, false, kKindChar, 0xA0},
    {"_", 0x2011, false, kKindChar, 0x2011},
    {"-", 0xAD, false, kKindChar, 0xAD},
    // Tables: a tab between the cells of a row, a line feed after the row.
    {"cell", 0, false, kKindSpecial, kSpecialCell},
    {"row", 0, false, kKindSpecial, kSpecialRow},
    {"trowd", 0, false, kKindSpecial, kSpecialRowStart},
    {"chftn", 0, false, kKindSpecial, kSpecialFootnoteMark},
    {"{", 123, false, kKindChar, 123},
    {"}", 125, false, kKindChar, 125},
    {"\\", 92, false, kKindChar, 92},
    {"bin", 0, false, kKindSpecial, kSpecialBinary},
    {"'", 0, false, kKindSpecial, kSpecialHex},
    {"*", 0, false, kKindSpecial, kSpecialSkipUnknown},
    {"fonttbl", 0, false, kKindDestination, kDestFontTable},
    {"colortbl", 0, false, kKindDestination, kDestColourTable},
    // A field's result is its text (a hyperlink's words), also when the group
    // is marked as one an older reader may skip.
    {"fldrslt", 0, false, kKindDestination, kDestText},
    {"generator", 0, false, kKindDestination, kDestGenerator},
    // Destinations whose groups are passed over whole.
    {"author", 0, false, kKindDestination, kDestSkip},
    {"buptim", 0, false, kKindDestination, kDestSkip},
    {"comment", 0, false, kKindDestination, kDestSkip},
    {"creatim", 0, false, kKindDestination, kDestSkip},
    {"doccomm", 0, false, kKindDestination, kDestSkip},
    {"footer", 0, false, kKindDestination, kDestSkip},
    {"footerf", 0, false, kKindDestination, kDestSkip},
    {"footerl", 0, false, kKindDestination, kDestSkip},
    {"footerr", 0, false, kKindDestination, kDestSkip},
    {"footnote", 0, false, kKindDestination, kDestSkip},
    {"ftncn", 0, false, kKindDestination, kDestSkip},
    {"ftnsep", 0, false, kKindDestination, kDestSkip},
    {"ftnsepc", 0, false, kKindDestination, kDestSkip},
    {"header", 0, false, kKindDestination, kDestSkip},
    {"headerf", 0, false, kKindDestination, kDestSkip},
    {"headerl", 0, false, kKindDestination, kDestSkip},
    {"headerr", 0, false, kKindDestination, kDestSkip},
    {"info", 0, false, kKindDestination, kDestSkip},
    {"keywords", 0, false, kKindDestination, kDestSkip},
    {"operator", 0, false, kKindDestination, kDestSkip},
    {"pict", 0, false, kKindDestination, kDestSkip},
    {"printim", 0, false, kKindDestination, kDestSkip},
    {"private1", 0, false, kKindDestination, kDestSkip},
    {"revtim", 0, false, kKindDestination, kDestSkip},
    {"rxe", 0, false, kKindDestination, kDestSkip},
    {"stylesheet", 0, false, kKindDestination, kDestSkip},
    {"subject", 0, false, kKindDestination, kDestSkip},
    {"tc", 0, false, kKindDestination, kDestSkip},
    {"title", 0, false, kKindDestination, kDestSkip},
    {"txe", 0, false, kKindDestination, kDestSkip},
    {"xe", 0, false, kKindDestination, kDestSkip},
};

constexpr int32_t kMaxNameLetters = 31;
constexpr int32_t kMaxParameterDigits = 19;
constexpr int32_t kBufferSize = 1024;
// Groups still open at the end of the input are closed up to this many times.
constexpr int32_t kMaxClosingPops = 999;
// No word processor nests groups this deep; a deeper one is taken for damage
// instead of holding a saved state per brace of a crafted file.
constexpr int32_t kMaxGroupDepth = 1000;
// Text without \fs is RTF's 12 points; our own writer leaves out the model's
// 16 (its default text style), and its generator group says so.
constexpr float kRtfDefaultSize = 12.0f;
constexpr float kOwnDefaultSize = 16.0f;
constexpr char16_t kOwnGenerator[] = u"VTLVellox";
// Sizes beyond the model's own largest are held to it.
constexpr float kMaxSize = 2000.0f;
constexpr int32_t kMaxGeneratorUnits = 32;

constexpr int32_t kUtf8Page = 65001;
constexpr int32_t kGb18030Page = 54936;
constexpr int32_t kEucJpPage = 20932;
constexpr int32_t kEucJpOtherPage = 51932;

// The bytes of the UTF-8 sequence the byte starts; 1 for a byte that starts
// none longer (ASCII, a continuation, or a byte UTF-8 never uses).
int32_t Utf8SequenceLength(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

bool IsLetter(int32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(int32_t c) { return c >= '0' && c <= '9'; }

int32_t HexDigitValue(int32_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void SetByte(uint32_t& word, int32_t byte_index, int32_t value) {
  const int32_t shift = 8 * byte_index;
  word = (word & ~(0xFFu << shift)) | ((static_cast<uint32_t>(value) & 0xFFu) << shift);
}

RtfCharState DefaultCharState() { return RtfCharState(); }

const char* const kFamilyWords[] = {"\\fnil", "\\fswiss", "\\froman", "\\fmodern", "\\fscript", "\\fdecor"};

}  // namespace

CRTFParser::CRTFParser() { font_.charset = -1; }

CRTFParser::~CRTFParser() { FreeGroups(); }

void CRTFParser::FreeGroups() {
  while (groups_ != nullptr) {
    RtfGroupState* next = groups_->next;
    delete groups_;
    groups_ = next;
  }
}

// ---------------------------------------------------------------- reading

ResultCode CRTFParser::Read(vCStream& stream, CRichText& text, int64_t byte_limit, int32_t insert_position) {
  if (insert_position == -1) return Parse(stream, text, byte_limit);
  CRichText piece;
  const ResultCode parsed = Parse(stream, piece, byte_limit);
  if (parsed != kResultSuccess) return parsed;
  return text.InsertRichText(piece, insert_position);
}

bool CRTFParser::FillBuffer() {
  // A half unit left over in 16-bit mode moves to the front.
  int32_t carry = buffer_fill_ - buffer_position_;
  if (carry < 0) carry = 0;
  if (carry > 0) std::memmove(buffer_, buffer_ + buffer_position_, static_cast<size_t>(carry));
  buffer_position_ = 0;
  buffer_fill_ = carry;
  const int64_t before = stream_->GetPosition();
  int64_t wanted = end_position_ - before;
  if (wanted > kBufferSize - carry) wanted = kBufferSize - carry;
  if (wanted <= 0) return false;
  if (stream_->ReadRaw(buffer_ + carry, static_cast<int32_t>(wanted)) != kResultSuccess) return false;
  const int64_t advanced = stream_->GetPosition() - before;
  if (advanced <= 0) return false;
  buffer_fill_ = carry + static_cast<int32_t>(advanced > wanted ? wanted : advanced);
  return true;
}

int32_t CRTFParser::GetChar() {
  if (pushed_back_ >= 0) {
    const int32_t unit = pushed_back_;
    pushed_back_ = -1;
    return unit;
  }
  const int32_t unit_size = eight_bit_ ? 1 : 2;
  if (buffer_fill_ - buffer_position_ < unit_size) {
    if (!FillBuffer() || buffer_fill_ - buffer_position_ < unit_size) return -1;
  }
  int32_t unit = buffer_[buffer_position_++];
  if (!eight_bit_) unit |= static_cast<int32_t>(buffer_[buffer_position_++]) << 8;
  return unit;
}

void CRTFParser::UngetChar(int32_t unit) { pushed_back_ = unit; }

ResultCode CRTFParser::Parse(vCStream& stream, CRichText& text, int64_t byte_limit) {
  FreeGroups();
  group_depth_ = 0;
  skip_unknown_ = 0;
  binary_count_ = 0;
  destination_ = kDestText;
  input_state_ = kInputNormal;
  fallback_left_ = 0;
  default_font_ = 0;
  default_size_ = kRtfDefaultSize;
  para_has_text_ = 0;
  last_break_ = -1;
  start_before_break_ = 0;
  cell_start_ = 0;
  last_cell_tab_ = -1;
  footnotes_ = 0;
  generator_ = u"";
  chars_ = PlainCharState();
  para_ = RtfParaState();
  section_ = RtfSectionState();
  document_ = RtfDocState();
  font_ = CRichText::CFontProp();
  font_.charset = -1;
  red_ = green_ = blue_ = 0;
  code_page_ = 1252;
  multibyte_count_ = 0;
  colours_.Free();
  font_pages_.Free();

  stream_ = &stream;
  model_ = &text;
  eight_bit_ = stream.GetTextMode() != 0 ? 1 : 0;
  paragraph_start_ = 0;
  text.Clear();
  const int64_t position = stream.GetPosition();
  const int64_t length = stream.GetLength();
  end_position_ = length;
  if (byte_limit > 0 && byte_limit < length - position) end_position_ = position + byte_limit;
  buffer_position_ = buffer_fill_ = 0;
  pushed_back_ = -1;

  ResultCode failure = kResultSuccess;
  bool closed = false;
  for (int32_t c = GetChar(); c >= 0 && failure == kResultSuccess && !closed; c = GetChar()) {
    if (input_state_ == kInputBinary) {
      failure = ParseChar(c, false);
      continue;
    }
    if (fallback_left_ > 0) {
      if (c == '\n' || c == '\r') continue;
      if (c == '{' || c == '}') {
        fallback_left_ = 0;  // a fallback never reaches past its group
      } else {
        SkipFallbackToken(c);
        --fallback_left_;
        continue;
      }
    }
    // An escape's two digits may not be interrupted by a control word or a
    // group: the group would hand the half-read escape back to its end.
    if (input_state_ == kInputHex && (c == '\\' || c == '{' || c == '}')) {
      failure = kResultInvalidFile;
      continue;
    }
    switch (c) {
      case '\n':
      case '\r':
        break;
      case '\\':
        failure = ParseKeyword();
        break;
      case '{':
        failure = PushState();
        break;
      case '}':
        failure = PopState();
        if (failure == kResultSuccess && group_depth_ == 0) closed = true;
        break;
      default:
        if (input_state_ == kInputHex) {
          const int32_t digit = HexDigitValue(c);
          if (digit < 0) {
            failure = kResultInvalidFile;
            break;
          }
          hex_value_ = hex_value_ * 16 + digit;
          if (++hex_digits_ == 2) {
            input_state_ = kInputNormal;
            failure = PutByte(static_cast<uint8_t>(hex_value_));
          }
        } else if (eight_bit_ && c >= 0x80) {
          // 8-bit text is in the code page in force, as escaped bytes are.
          failure = PutByte(static_cast<uint8_t>(c));
        } else {
          failure = ParseChar(c, false);
        }
        break;
    }
  }
  stream_ = nullptr;
  if (failure != kResultSuccess) {
    model_ = nullptr;
    return failure == kResultOutOfMemory ? kResultOutOfMemory : kResultInvalidFile;
  }
  if (group_depth_ > 0) {
    for (int32_t i = 0; i < kMaxClosingPops && group_depth_ > 0; ++i) {
      if (PopState() != kResultSuccess) break;
    }
    model_ = nullptr;
    return kResultBufferOverrun;
  }
  ResultCode result = kResultSuccess;
  if (text.runs.count == 0) result = text.InsertCharPropChecked(DefaultCharState().props, 0);
  if (result == kResultSuccess && text.paragraphs.count == 0)
    result = text.InsertParaPropChecked(CRichText::CParaProp(), 0);
  // A look set after the last character would be a run of nothing; only an
  // empty text keeps it, as the look of what will be typed.
  if (text.text.GetLength() > 0) chars_.pending = 0;
  if (result == kResultSuccess) result = PutChar(0);
  if (result == kResultSuccess) result = text.RenumberFonts();
  model_ = nullptr;
  return result;
}

void CRTFParser::SkipFallbackToken(int32_t c) {
  if (c != '\\') return;
  const int32_t next = GetChar();
  if (next < 0) return;
  if (next == '\'') {
    for (int32_t digits = 0; digits < 2; ++digits) {
      const int32_t digit = GetChar();
      if (HexDigitValue(digit) < 0) {
        if (digit >= 0) UngetChar(digit);  // a brace or the like is not the escape's
        break;
      }
    }
    return;
  }
  if (!IsLetter(next)) return;  // a control symbol
  int32_t unit = GetChar();
  while (IsLetter(unit)) unit = GetChar();
  if (unit == '-') unit = GetChar();
  while (IsDigit(unit)) unit = GetChar();
  if (unit >= 0 && unit != ' ') UngetChar(unit);
}

ResultCode CRTFParser::ParseKeyword() {
  int32_t c = GetChar();
  if (c < 0) return kResultBusy;
  char name[kMaxNameLetters + 1];
  if (!IsLetter(c)) {
    name[0] = static_cast<char>(c < 0x80 ? c : 0x7F);
    name[1] = 0;
    return TranslateKeyword(name, 0, false);
  }
  int32_t letters = 0;
  while (IsLetter(c)) {
    if (letters < kMaxNameLetters) name[letters++] = static_cast<char>(c);
    c = GetChar();
  }
  name[letters] = 0;
  bool negative = false;
  if (c == '-') {
    negative = true;
    c = GetChar();
  }
  bool has_parameter = false;
  int64_t value = 0;
  int32_t digits = 0;
  while (IsDigit(c)) {
    // A number past 32 bits is held at the nearest end of the range, not
    // wrapped into a small one.
    if (digits < kMaxParameterDigits && value <= INT32_MAX) value = value * 10 + (c - '0');
    ++digits;
    has_parameter = true;
    c = GetChar();
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  const auto parameter = static_cast<int32_t>(value);
  if (has_parameter) last_parameter_ = parameter;
  if (c >= 0 && c != ' ') UngetChar(c);
  return TranslateKeyword(name, parameter, has_parameter);
}

ResultCode CRTFParser::TranslateKeyword(const char* name, int32_t parameter, bool has_parameter) {
  for (const Keyword& row : kKeywords) {
    if (row.word[0] != name[0] || std::strcmp(row.word, name) != 0) continue;
    skip_unknown_ = 0;
    switch (row.kind) {
      case kKindProperty:
        return ApplyProperty(row.index, has_parameter && !row.alwaysDefault ? parameter : row.defaultValue);
      case kKindChar:
        return ParseChar(row.index, true);
      case kKindDestination:
        ChangeDestination(row.index);
        return kResultSuccess;
      case kKindSpecial:
        switch (row.index) {
          case kSpecialCell:
            return destination_ == kDestText ? EndCell() : kResultSuccess;
          case kSpecialRow:
            return destination_ == kDestText ? EndRow() : kResultSuccess;
          case kSpecialRowStart:
            if (destination_ == kDestText) cell_start_ = model_->text.GetLength();
            return kResultSuccess;
          case kSpecialFootnoteMark:
            return destination_ == kDestText ? PutFootnoteMark() : kResultSuccess;
          default:
            ParseSpecialKeyword(row.index, parameter, has_parameter);
            return kResultSuccess;
        }
    }
  }
  if (skip_unknown_) destination_ = kDestSkip;
  skip_unknown_ = 0;
  return kResultSuccess;
}

ResultCode CRTFParser::ApplyProperty(int32_t property, int32_t value) {
  if (destination_ == kDestSkip) return kResultSuccess;
  if (property <= kPropUnicode) {
    chars_.pending = 1;
  } else if (property <= kPropParagraphDefaults) {
    para_.pending = 1;
  } else if (property >= kPropColumns && property <= kPropPageNumberFormat) {
    section_.pending = 1;
  } else if (property >= kPropCodePage) {
    document_.pending = 1;
  }
  CRichText::CCharProp& run = chars_.props;
  switch (property) {
    // A flag's parameter is on or off, whatever its number.
    case kPropBold:
      run.bold = value != 0 ? 1 : 0;
      break;
    case kPropUnderline:
      run.underline = value != 0 ? 1 : 0;
      break;
    case kPropItalic:
      run.italic = value != 0 ? 1 : 0;
      break;
    case kPropCustomA:
    case kPropCustomB:
    case kPropCustomC:
    case kPropCustomD:
      SetByte(run.custom, property - kPropCustomA, value);
      break;
    case kPropFont:
      if (destination_ == kDestFontTable || destination_ == kDestFontEntry) {
        destination_ = kDestFontEntry;
        font_.faceName = u"";
        font_.id = value;
      } else {
        run.font = value;
      }
      break;
    case kPropFontSize:
      // No size at all or below it is refused, like a colour the table lacks.
      if (value > 0) run.size = std::min(static_cast<float>(value) * 0.5f, kMaxSize);
      break;
    case kPropCharset:
      font_.charset = value;
      break;
    case kPropFamily:
      font_.family = value;
      break;
    case kPropPlain: {
      // \uc is not a look: it outlives \plain.
      const int32_t start = run.start;
      const uint8_t skip = chars_.unicodeSkip;
      chars_ = PlainCharState();
      chars_.props.start = start;
      chars_.unicodeSkip = skip;
      break;
    }
    case kPropDefaultFont:
      if (run.font == default_font_) run.font = value;
      default_font_ = value;
      break;
    case kPropColour:
      if (value >= 0 && value < colours_.count) run.colour = colours_.data[value];
      break;
    case kPropUnicodeSkip:
      chars_.unicodeSkip = static_cast<uint8_t>(value);
      break;
    case kPropUnicode: {
      // A value no 16-bit unit (nor its signed form) holds is refused; its
      // fallback is then the text, as for a reader that knows no \u.
      if (value < -32768 || value > 65535) break;
      const ResultCode result = ParseChar(static_cast<uint16_t>(value), true);
      fallback_left_ = chars_.unicodeSkip;
      return result;
    }
    case kPropLeftIndent:
      para_.props.leftIndent = value;
      break;
    case kPropRightIndent:
      para_.props.rightIndent = value;
      break;
    case kPropFirstIndent:
      para_.props.firstIndent = value;
      break;
    case kPropAlignment:
      para_.props.alignment = value;
      break;
    case kPropParagraphDefaults:
      para_.props = CRichText::CParaProp();
      break;
    case kPropRed:
      red_ = static_cast<uint32_t>(value) & 0xFF;
      break;
    case kPropGreen:
      green_ = static_cast<uint32_t>(value) & 0xFF;
      break;
    case kPropBlue:
      blue_ = static_cast<uint32_t>(value) & 0xFF;
      break;
    case kPropColumns:
      section_.columns = value;
      break;
    case kPropSectionBreak:
      section_.breakKind = static_cast<uint8_t>(value);
      break;
    case kPropPageNumberX:
      section_.pageNumberX = value;
      break;
    case kPropPageNumberY:
      section_.pageNumberY = value;
      break;
    case kPropPageNumberFormat:
      section_.pageNumberFormat = static_cast<uint8_t>(value);
      break;
    case kPropCodePage:
      code_page_ = value;
      multibyte_count_ = 0;
      break;
    case kPropPaperWidth:
      document_.paperWidth = value;
      break;
    case kPropPaperHeight:
      document_.paperHeight = value;
      break;
    case kPropMarginLeft:
      document_.marginLeft = value;
      break;
    case kPropMarginRight:
      document_.marginRight = value;
      break;
    case kPropMarginTop:
      document_.marginTop = value;
      break;
    case kPropMarginBottom:
      document_.marginBottom = value;
      break;
    case kPropFirstPage:
      document_.firstPage = value;
      break;
    case kPropFacingPages:
      document_.facingPages = static_cast<uint8_t>(value);
      break;
    case kPropLandscape:
      document_.landscape = static_cast<uint8_t>(value);
      break;
    default:
      break;
  }
  return kResultSuccess;
}

void CRTFParser::ChangeDestination(int32_t destination) {
  if (destination_ == kDestSkip) return;
  switch (destination) {
    case kDestFontTable:
    case kDestFontEntry:
      font_.faceName = u"";
      font_.id = 0;
      destination_ = destination;
      break;
    case kDestColourTable:
      red_ = green_ = blue_ = 0;
      destination_ = destination;
      break;
    case kDestText:
      break;
    case kDestGenerator:
      generator_ = u"";
      destination_ = destination;
      break;
    default:
      destination_ = kDestSkip;
      break;
  }
}

void CRTFParser::ParseSpecialKeyword(int32_t kind, int32_t parameter, bool has_parameter) {
  if (destination_ == kDestSkip && kind != kSpecialBinary) return;
  switch (kind) {
    case kSpecialBinary:
      // The count is the word's own: \bin alone or \bin0 holds no data, and
      // the parameter of an earlier word is no count.
      if (has_parameter && parameter > 0) {
        input_state_ = kInputBinary;
        binary_count_ = parameter;
      }
      break;
    case kSpecialHex:
      input_state_ = kInputHex;
      hex_value_ = 0;
      hex_digits_ = 0;
      break;
    case kSpecialSkipUnknown:
      skip_unknown_ = 1;
      break;
    default:
      break;
  }
}

ResultCode CRTFParser::ParseChar(int32_t c, bool escaped) {
  if (input_state_ == kInputBinary && --binary_count_ <= 0) input_state_ = kInputNormal;
  // A NUL is no character of a text or a name.
  if (c == 0) return kResultSuccess;
  switch (destination_) {
    case kDestText:
      return PutChar(c);
    case kDestGenerator:
      if (generator_.GetLength() >= kMaxGeneratorUnits) return kResultSuccess;
      return generator_.InsertChar(static_cast<char16_t>(c), generator_.GetLength());
    case kDestFontEntry:
      if (c == ';' && !escaped) {
        CRichText::CFontProp entry = font_;
        if (entry.charset < 0) entry.charset = 0;
        ResultCode result = model_->AppendFontProp(entry);
        if (result != kResultSuccess) return result;
        const int32_t page = font_.charset >= 0 ? plat::CodePageOfCharset(font_.charset) : 0;
        if (page != 0) {
          result = font_pages_.Add(font_.id);
          if (result == kResultSuccess) result = font_pages_.Add(page);
          if (result != kResultSuccess) return result;
        }
        font_.faceName = u"";
        font_.id = 0;
        return kResultSuccess;
      }
      return font_.faceName.InsertChar(static_cast<char16_t>(c), font_.faceName.GetLength());
    case kDestColourTable:
      if (c == ';' && !escaped) {
        const ResultCode result = colours_.Add(0xFF000000u | red_ << 16 | green_ << 8 | blue_);
        red_ = green_ = blue_ = 0;
        return result;
      }
      return kResultSuccess;
    default:
      return kResultSuccess;
  }
}

ResultCode CRTFParser::EmitParagraph() {
  CRichText::CParaProp record = para_.props;
  record.start = paragraph_start_;
  para_.pending = 0;
  return model_->ApplyParaProps(record, true);
}

ResultCode CRTFParser::PutChar(int32_t c) {
  vCString& text = model_->text;
  ResultCode result;
  if (chars_.pending) {
    CRichText::CCharProp run = chars_.props;
    run.start = text.GetLength();
    chars_.props.start = run.start;
    chars_.pending = 0;
    result = model_->ApplyCharProps(run, true);
    if (result != kResultSuccess) return result;
  }
  if (para_.pending && (c == 10 || c == 0)) {
    result = EmitParagraph();
    if (result != kResultSuccess) return result;
  }
  section_.pending = 0;
  document_.pending = 0;
  const int32_t length = text.GetLength();
  if (c == 0) return kResultSuccess;
  // Room grows by half again, so a long text is not copied once per 16 units.
  if (length + 1 >= text.GetCapacity()) {
    int64_t room = static_cast<int64_t>(length) + 16 + length / 2;
    if (room > INT32_MAX - 32) room = static_cast<int64_t>(length) + 1;
    if (text.Reserve(static_cast<int32_t>(room)) != kResultSuccess) return kResultSuccess;  // dropped
  }
  if (text.InsertChar(static_cast<char16_t>(c), length) != kResultSuccess) return kResultSuccess;
  if (c == 10) {
    StartParagraphAt(length);
  } else {
    para_has_text_ = 1;
  }
  return kResultSuccess;
}

CRichText::CParaProp CRTFParser::LastParagraphLook() const {
  const vCArray<CRichText::CParaProp>& records = model_->paragraphs;
  return records.count > 0 ? records.data[records.count - 1] : CRichText::CParaProp();
}

void CRTFParser::StartParagraphAt(int32_t index) {
  last_break_ = index;
  start_before_break_ = paragraph_start_;
  paragraph_start_ = index;
  para_has_text_ = 0;
  // The new paragraph has the look now in force. When a group that closed in
  // the middle of the last paragraph left that one its own look, the record in
  // effect is not this one's.
  if (!para_.pending && !para_.props.IsSameStyle(LastParagraphLook())) para_.pending = 1;
}

ResultCode CRTFParser::EndCell() {
  vCString& text = model_->text;
  const int32_t length = text.GetLength();
  if (length > cell_start_ && last_break_ == length - 1 && text[length - 1] == 10) {
    // The cell's last paragraph ends where the cell does (\par\cell): the one
    // break is the cell's, and the paragraph goes on.
    text[length - 1] = 9;
    vCArray<CRichText::CParaProp>& records = model_->paragraphs;
    if (records.count > 0 && records.data[records.count - 1].start == length - 1) records.SetCount(records.count - 1);
    paragraph_start_ = start_before_break_;
    last_break_ = -1;
    para_has_text_ = 1;
    last_cell_tab_ = length - 1;
  } else {
    const ResultCode result = PutChar(9);
    if (result != kResultSuccess) return result;
    last_cell_tab_ = text.GetLength() > length ? length : -1;
  }
  cell_start_ = text.GetLength();
  return kResultSuccess;
}

ResultCode CRTFParser::EndRow() {
  vCString& text = model_->text;
  const int32_t length = text.GetLength();
  last_cell_tab_ = last_cell_tab_ == length - 1 ? last_cell_tab_ : -1;
  if (last_cell_tab_ >= 0) {
    // The tab after the row's last cell becomes the row's line feed.
    if (para_.pending) {
      const ResultCode result = EmitParagraph();
      if (result != kResultSuccess) return result;
    }
    text[last_cell_tab_] = 10;
    StartParagraphAt(last_cell_tab_);
  } else {
    const ResultCode result = PutChar(10);
    if (result != kResultSuccess) return result;
  }
  last_cell_tab_ = -1;
  cell_start_ = text.GetLength();
  return kResultSuccess;
}

// The automatic number of a footnote's mark: the notes are counted in the
// order their marks stand in the text (the notes' own copies are skipped).
ResultCode CRTFParser::PutFootnoteMark() {
  ++footnotes_;
  char digits[12];
  int32_t n = 0;
  for (int32_t value = footnotes_; value > 0 && n < 11; value /= 10) digits[n++] = static_cast<char>('0' + value % 10);
  while (n > 0) {
    const ResultCode result = PutChar(digits[--n]);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

RtfCharState CRTFParser::PlainCharState() const {
  RtfCharState state;
  state.props.font = default_font_;
  state.props.size = default_size_;
  return state;
}

int32_t CRTFParser::CurrentCodePage() const {
  int32_t page = 0;
  if (destination_ == kDestFontEntry) {
    if (font_.charset >= 0) page = plat::CodePageOfCharset(font_.charset);
  } else {
    for (int32_t i = 0; i + 1 < font_pages_.count; i += 2) {
      if (font_pages_.data[i] == chars_.props.font) {
        page = font_pages_.data[i + 1];
        break;
      }
    }
  }
  if (page == 0) page = code_page_;
  return plat::IsKnownCodePage(page) ? page : 1252;
}

ResultCode CRTFParser::PutByte(uint8_t b) {
  const int32_t page = CurrentCodePage();
  auto decode_waiting = [this, page]() -> ResultCode {
    char16_t units[4];
    const int32_t count = decoder_.ToWide(page, multibyte_, multibyte_count_, units, 4);
    multibyte_count_ = 0;
    for (int32_t i = 0; i < count; ++i) {
      const ResultCode result = ParseChar(units[i], true);
      if (result != kResultSuccess) return result;
    }
    return kResultSuccess;
  };
  if (page == kUtf8Page) {
    // A UTF-8 character spans up to four bytes; decoded one at a time, each
    // of them would be a U+FFFD. A byte that cannot continue the sequence
    // under way ends it as it stands and starts afresh.
    if (multibyte_count_ > 0 && (b & 0xC0) != 0x80) {
      const ResultCode result = decode_waiting();
      if (result != kResultSuccess) return result;
    }
    multibyte_[multibyte_count_++] = b;
    if (multibyte_count_ < 4 && multibyte_count_ < Utf8SequenceLength(multibyte_[0])) return kResultSuccess;
    return decode_waiting();
  }
  if (multibyte_count_ == 0 && plat::IsLeadByte(page, b)) {
    multibyte_[multibyte_count_++] = b;
    return kResultSuccess;
  }
  // The longer forms wait for their last byte: GB18030's four bytes (a digit
  // second) and EUC-JP's three (0x8F first).
  const bool four = page == kGb18030Page &&
                    (multibyte_count_ == 2 || (multibyte_count_ == 1 && b >= 0x30 && b <= 0x39));
  const bool three =
      (page == kEucJpPage || page == kEucJpOtherPage) && multibyte_count_ == 1 && multibyte_[0] == 0x8F;
  if (four || three) {
    multibyte_[multibyte_count_++] = b;
    return kResultSuccess;
  }
  if (multibyte_count_ < 4) multibyte_[multibyte_count_++] = b;
  return decode_waiting();
}

ResultCode CRTFParser::PushState() {
  if (group_depth_ >= kMaxGroupDepth) return kResultInvalidFile;
  auto* saved = new RtfGroupState;
  if (saved == nullptr) return kResultOutOfMemory;
  saved->chars = chars_;
  saved->para = para_;
  saved->section = section_;
  saved->document = document_;
  saved->font = font_;
  saved->destination = destination_;
  saved->inputState = input_state_;
  saved->next = groups_;
  groups_ = saved;
  ++group_depth_;
  input_state_ = kInputNormal;
  return kResultSuccess;
}

ResultCode CRTFParser::PopState() {
  if (groups_ == nullptr || group_depth_ == 0) return kResultGenericFailure;
  if (para_.pending) {
    const ResultCode result = EmitParagraph();
    if (result != kResultSuccess) return result;
  }
  RtfGroupState* saved = groups_;
  const bool own_writer = destination_ == kDestGenerator && saved->destination != kDestGenerator &&
                          std::u16string_view(generator_.c_str()).starts_with(kOwnGenerator);
  chars_ = saved->chars;
  para_ = saved->para;
  section_ = saved->section;
  document_ = saved->document;
  font_ = saved->font;
  destination_ = saved->destination;
  input_state_ = saved->inputState;
  para_.pending = 0;
  // A paragraph that has not begun yet takes the look the group gives back;
  // one under way keeps the group's (its record is in) until it ends. The
  // outermost group ends the text, and gives nothing back to a paragraph.
  if (group_depth_ > 1 && !para_has_text_ && !para_.props.IsSameStyle(LastParagraphLook())) para_.pending = 1;
  if (own_writer) {
    default_size_ = kOwnDefaultSize;
    if (chars_.props.size == kRtfDefaultSize) chars_.props.size = kOwnDefaultSize;
  }
  // The text after the group goes back to the look from before it, whether or
  // not a run was emitted inside; a run like the last one is merged away.
  chars_.pending = 1;
  --group_depth_;
  groups_ = saved->next;
  delete saved;
  return kResultSuccess;
}

// ---------------------------------------------------------------- writing

ResultCode CRTFParser::FlushOutput(vCStream& stream) {
  int32_t pending = buffer_position_;
  if (pending > kBufferSize) pending = kBufferSize;
  buffer_position_ = 0;
  if (pending <= 0) return kResultSuccess;
  return stream.WriteRaw(buffer_, pending);
}

ResultCode CRTFParser::PutOutputByte(uint8_t byte) {
  for (int32_t i = 0; i < (wide_output_ ? 2 : 1); ++i) {
    if (buffer_position_ >= kBufferSize - 1) {
      const ResultCode result = FlushOutput(*stream_);
      if (result != kResultSuccess) return result;
    }
    buffer_[buffer_position_++] = i == 0 ? byte : 0;
  }
  return kResultSuccess;
}

ResultCode CRTFParser::PutOutput(const char* ascii) {
  for (; *ascii != 0; ++ascii) {
    const ResultCode result = PutOutputByte(static_cast<uint8_t>(*ascii));
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

ResultCode CRTFParser::PutNumber(int64_t value) {
  char digits[24];
  int32_t n = 0;
  const bool negative = value < 0;
  uint64_t magnitude = negative ? ~static_cast<uint64_t>(value) + 1 : static_cast<uint64_t>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits[n++] = '-';
  char text[24];
  for (int32_t i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
  text[n] = 0;
  return PutOutput(text);
}

ResultCode CRTFParser::WriteString(vCStream& stream, const vCString& string) {
  stream_ = &stream;
  for (int32_t i = 0; i < string.GetLength(); ++i) {
    const ResultCode result = PutOutputByte(static_cast<uint8_t>(string[i] & 0xFF));
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Before the first position no record is in effect yet; -1 stands for the text
// before the table's first start, which has the default look.
constexpr int32_t kNoneYet = -2;

// The index of the last record starting at or before the position, moving on
// from the one in effect at an earlier position; -1 when every record starts
// after it.
template <typename Record>
int32_t InEffect(const vCArray<Record>& table, int32_t current, int32_t position) {
  int32_t index = current < 0 ? -1 : current;
  while (index + 1 < table.count && table.data[index + 1].start <= position) ++index;
  return index;
}

}  // namespace

// Face names are text inside the font table, where a raw ';' ends the entry and
// braces and backslashes are syntax: those are escaped, and so is everything
// outside printable ASCII, as Unicode escapes with one '?' fallback (an escaped
// byte would be read in the code page of the entry's own character set).
ResultCode CRTFParser::PutFontName(const vCString& name) {
  for (int32_t i = 0; i < name.GetLength(); ++i) {
    const char16_t c = name[i];
    ResultCode result;
    if (c == '\\' || c == '{' || c == '}') {
      const char escaped[3] = {'\\', static_cast<char>(c), 0};
      result = PutOutput(escaped);
    } else if (c >= 0x20 && c < 0x80 && c != ';') {
      result = PutOutputByte(static_cast<uint8_t>(c));
    } else {
      result = PutOutput("\\u");
      if (result == kResultSuccess) result = PutNumber(c);
      if (result == kResultSuccess) result = PutOutputByte('?');
    }
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

#define RTF_TRY(expression)                         \
  do {                                              \
    const ResultCode rtf_result_ = (expression);    \
    if (rtf_result_ != kResultSuccess) return rtf_result_; \
  } while (0)

ResultCode CRTFParser::Write(vCStream& stream, const CRichText& text, int32_t first, int32_t last) {
  const int32_t length = text.text.GetLength();
  if (length == 0) return kResultSuccess;
  if (last < 0) last = 0;
  if (last > length - 1) last = length - 1;
  if (first < 0) first = 0;
  if (first > last) return kResultSuccess;
  stream_ = &stream;
  buffer_position_ = 0;

  RTF_TRY(PutOutput("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\deflangfe1033"));

  if (text.fonts.count > 0) {
    RTF_TRY(PutOutput("{\\fonttbl"));
    for (int32_t i = 0; i < text.fonts.count; ++i) {
      const CRichText::CFontProp& font = text.fonts.data[i];
      // Runs name fonts by table index, so the entries are numbered by it too.
      RTF_TRY(PutOutput("{\\f"));
      RTF_TRY(PutNumber(i));
      // A family outside the six RTF knows is written as the unspecified one.
      RTF_TRY(PutOutput(kFamilyWords[font.family >= 0 && font.family <= 5 ? font.family : 0]));
      RTF_TRY(PutOutput("\\fcharset"));
      RTF_TRY(PutNumber(font.charset));
      RTF_TRY(PutOutputByte(' '));
      RTF_TRY(PutFontName(font.faceName));
      RTF_TRY(PutOutput(";}"));
      if (i % 8 == 7 && i != text.fonts.count - 1) RTF_TRY(PutOutput("\r\n"));
    }
    RTF_TRY(PutOutput("}"));
  }

  // The colour table holds every colour of the runs once by red, green and blue.
  vCArray<uint32_t> colours;
  auto find_colour = [&colours](uint32_t argb) {
    for (int32_t i = 0; i < colours.count; ++i)
      if ((colours.data[i] & 0xFFFFFF) == (argb & 0xFFFFFF)) return i;
    return -1;
  };
  colours.Add(0xFF000000u);
  uint32_t previous = 0xFF000000u;
  for (int32_t i = 0; i < text.runs.count; ++i) {
    const uint32_t colour = text.runs.data[i].colour;
    if (colour != previous && find_colour(colour) < 0) colours.Add(colour);
    previous = colour;
  }
  if (colours.count >= 2) {
    RTF_TRY(PutOutput("{\\colortbl;"));
    for (int32_t i = 1; i < colours.count; ++i) {
      const uint32_t colour = colours.data[i];
      RTF_TRY(PutOutput("\\red"));
      RTF_TRY(PutNumber((colour >> 16) & 0xFF));
      RTF_TRY(PutOutput("\\green"));
      RTF_TRY(PutNumber((colour >> 8) & 0xFF));
      RTF_TRY(PutOutput("\\blue"));
      RTF_TRY(PutNumber(colour & 0xFF));
      RTF_TRY(PutOutput(";"));
      if (i % 8 == 7 && i != colours.count - 1) RTF_TRY(PutOutput("\r\n"));
    }
    RTF_TRY(PutOutput("}"));
  }

  RTF_TRY(PutOutput("\r\n{\\*\\generator VTLVellox 1.0.0.0000;}\\viewkind0\\uc1\\pard\\nowidctlpar"));

  const CRichText::CParaProp no_paragraph;
  const CRichText::CCharProp default_run;
  CRichText::CParaProp written_para;
  CRichText::CCharProp written_run;
  int32_t para_index = kNoneYet;
  int32_t run_index = kNoneYet;
  bool need_separator = true;
  const char16_t* chars = text.text.GetBuffer();

  // Whether the text of the run in effect may use escaped bytes: only where the
  // reader decodes them as Windows-1252, the header's code page; a font with a
  // character set of its own has its bytes read in that set's code page.
  bool bytes_are_1252 = true;
  for (int32_t p = first; p <= last; ++p) {
    const char16_t c = chars[p];
    const bool line_end = c == 10;

    // A paragraph's keywords stand at its start: after the \par of the line
    // feed its record starts at, where a reader gives them to the paragraph that
    // \par opens.
    bool para_due = false;
    const int32_t next_para = InEffect(text.paragraphs, para_index, p);
    if (next_para != para_index) {
      para_index = next_para;
      para_due = !(para_index >= 0 ? text.paragraphs.data[para_index] : no_paragraph).IsSameStyle(written_para);
    }
    auto write_para = [&]() -> ResultCode {
      const CRichText::CParaProp& record = para_index >= 0 ? text.paragraphs.data[para_index] : no_paragraph;
      RTF_TRY(PutOutput("\\uc1\\pard\\ltrpar"));
      static const char* const kAlignments[] = {"", "\\qc", "\\qr", "\\qj"};
      if (record.alignment >= 1 && record.alignment <= 3) RTF_TRY(PutOutput(kAlignments[record.alignment]));
      if (record.leftIndent != 0) {
        RTF_TRY(PutOutput("\\li"));
        RTF_TRY(PutNumber(record.leftIndent));
      }
      if (record.rightIndent != 0) {
        RTF_TRY(PutOutput("\\ri"));
        RTF_TRY(PutNumber(record.rightIndent));
      }
      if (record.firstIndent != 0) {
        RTF_TRY(PutOutput("\\fi"));
        RTF_TRY(PutNumber(record.firstIndent));
      }
      need_separator = true;
      written_para = record;
      return kResultSuccess;
    };
    if (para_due && !line_end) RTF_TRY(write_para());

    const int32_t next_run = InEffect(text.runs, run_index, p);
    if (next_run != run_index) {
      run_index = next_run;
      const CRichText::CCharProp& run = run_index >= 0 ? text.runs.data[run_index] : default_run;
      if (!run.IsSameStyle(written_run)) {
        if (run.IsSameStyle(default_run)) {
          RTF_TRY(PutOutput("\\plain"));
        } else {
          if (run.font != written_run.font) {
            RTF_TRY(PutOutput("\\f"));
            RTF_TRY(PutNumber(run.font));
          }
          if (run.size != written_run.size) {
            double half_points = std::nearbyint(static_cast<double>(run.size) * 2.0);
            if (!(half_points >= 0.0)) half_points = 0.0;
            if (half_points > 1e9) half_points = 1e9;
            RTF_TRY(PutOutput("\\fs"));
            RTF_TRY(PutNumber(static_cast<int64_t>(half_points)));
          }
          if (run.bold != written_run.bold) RTF_TRY(PutOutput(run.bold ? "\\b" : "\\b0"));
          if (run.italic != written_run.italic) RTF_TRY(PutOutput(run.italic ? "\\i" : "\\i0"));
          if (run.underline != written_run.underline) RTF_TRY(PutOutput(run.underline ? "\\ul" : "\\ul0"));
          for (int32_t b = 0; b < 4; ++b) {
            const uint32_t value = (run.custom >> (8 * b)) & 0xFF;
            if (value == ((written_run.custom >> (8 * b)) & 0xFF)) continue;
            const char word[] = {'\\', 'c', 'h', 'c', 'u', 's', 't', static_cast<char>('a' + b), 0};
            RTF_TRY(PutOutput(word));
            RTF_TRY(PutNumber(value));
          }
          if (run.colour != written_run.colour) {
            const int32_t index = find_colour(run.colour);
            if (index >= 0) {
              RTF_TRY(PutOutput("\\cf"));
              RTF_TRY(PutNumber(index));
            }
          }
        }
        need_separator = true;
        written_run = run;
      }
      int32_t page = 0;
      if (run.font >= 0 && run.font < text.fonts.count) page = plat::CodePageOfCharset(text.fonts.data[run.font].charset);
      bytes_are_1252 = page == 0 || page == 1252 || !plat::IsKnownCodePage(page);
    }

    if (line_end) {
      RTF_TRY(PutOutput("\\par\r\n"));
      need_separator = false;
      if (para_due) RTF_TRY(write_para());
    } else if (c == '\\' || c == '{' || c == '}') {
      const char escaped[3] = {'\\', static_cast<char>(c), 0};
      RTF_TRY(PutOutput(escaped));
      need_separator = false;
    } else if (c == 13) {
      // A line break inside the paragraph.
      RTF_TRY(PutOutput("\\line"));
      need_separator = true;
    } else if (c < 0x80) {
      if (c == 0) continue;
      if (need_separator) RTF_TRY(PutOutputByte(' '));
      need_separator = false;
      RTF_TRY(PutOutputByte(static_cast<uint8_t>(c)));
    } else if (c >= 0xA0 && c <= 0xFF && bytes_are_1252) {
      // Windows-1252 agrees with Unicode here.
      const char escaped[5] = {'\\', '\'', kHexDigits[c >> 4], kHexDigits[c & 15], 0};
      RTF_TRY(PutOutput(escaped));
      need_separator = false;
    } else {
      RTF_TRY(PutOutput("\\u"));
      RTF_TRY(PutNumber(c));
      RTF_TRY(PutOutputByte('?'));
      need_separator = false;
    }
  }

  RTF_TRY(PutOutput("}\r\n"));
  RTF_TRY(FlushOutput(stream));
  RTF_TRY(stream.WriteUInt8(0));
  if (wide_output_) RTF_TRY(stream.WriteUInt8(0));
  stream_ = nullptr;
  return kResultSuccess;
}

#undef RTF_TRY
