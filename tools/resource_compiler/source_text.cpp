/*
 * Reads and writes the plain text the resource sources are made of. SplitStatements cuts a text
 * into lines and tokens, handing quoted strings to ReadQuoted, which resolves escapes and keeps
 * the result both as UTF-16 units and as UTF-8. NextCodePoint does the UTF-8 decoding for
 * ReadQuoted and for CompileUtf16Text, so both refuse the same malformed bytes. The number parsers
 * accept a text only if all of it was used, and report failure through an empty optional. No state
 * is kept between calls.
 */
#include "tools/resource_compiler/source_text.h"

#include <charconv>
#include <cstdio>

namespace rc {
namespace {

std::string At(const std::string& file, int line, const std::string& message) {
  return file + ":" + std::to_string(line) + ": " + message;
}

// Appends one code point as UTF-16.
void PutCodePoint(std::u16string& out, uint32_t cp) {
  if (cp >= 0x10000) {
    // A surrogate pair carries 20 bits, 10 in each half: U+1F600 leaves 0xF600, which gives 0xD83D
    // and 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

// Takes one to four bytes according to size, with 6 bits in each byte after the first: 0x20AC
// becomes E2 82 AC. It checks nothing, so callers deal with surrogates beforehand.
void PutUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at text[i]; false for a malformed one.
bool NextCodePoint(std::string_view text, size_t& i, uint32_t& cp) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  // The caller must make sure that i is inside the text. On failure i stays where it was; on
  // success it moves past the sequence.
  const uint8_t b0 = byte(i);
  int extra = 0;
  if (b0 < 0x80) {
    cp = b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    cp = b0 & 0x1F;
    extra = 1;
  } else if ((b0 & 0xF0) == 0xE0) {
    cp = b0 & 0x0F;
    extra = 2;
  } else if ((b0 & 0xF8) == 0xF0) {
    cp = b0 & 0x07;
    extra = 3;
  } else {
    return false;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (i + static_cast<size_t>(extra) >= text.size()) return false;
  for (int k = 1; k <= extra; ++k) {
    const uint8_t b = byte(i + static_cast<size_t>(k));
    if ((b & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b & 0x3F);
  }
  static constexpr uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
  // Refuses a code point written in more bytes than it needs (C0 80 for zero), one above the
  // Unicode range, and encoded surrogates.
  if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += static_cast<size_t>(extra) + 1;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Carriage return counts as blank, so lines ending in CR LF split just like those ending in LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Reads a quoted string starting after its opening quote.
bool ReadQuoted(std::string_view line, size_t& i, Token& token, std::string& message) {
  token.quoted = true;
  for (;;) {
    if (i >= line.size()) {
      message = "a string has no closing quote";
      return false;
    }
    const char c = line[i];
    if (c == '"') {
      ++i;
      token.text = Utf16ToUtf8(token.units);
      return true;
    }
    if (c == '\\') {
      // Keeps the read of the escape letter inside the line.
      if (i + 1 >= line.size()) {
        message = "a string ends in a lone backslash";
        return false;
      }
      const char e = line[i + 1];
      i += 2;
      switch (e) {
        case '\\': token.units.push_back(u'\\'); break;
        case '"': token.units.push_back(u'"'); break;
        case 'n': token.units.push_back(u'\n'); break;
        case 'r': token.units.push_back(u'\r'); break;
        case 't': token.units.push_back(u'\t'); break;
        case 'u': {
          uint32_t unit = 0;
          for (int k = 0; k < 4; ++k) {
            // The end of the line counts as a bad digit, so a short escape gets the same message
            // as a wrong one.
            const int d = i < line.size() ? HexDigit(line[i]) : -1;
            if (d < 0) {
              message = "\\u takes four hex digits";
              return false;
            }
            unit = unit * 16 + static_cast<uint32_t>(d);
            ++i;
          }
          if (unit == 0) {
            message = "\\u0000 would end the string early";
            return false;
          }
          // Half of a surrogate pair is accepted here. It survives in units, while text shows
          // U+FFFD in its place.
          token.units.push_back(static_cast<char16_t>(unit));
          break;
        }
        default:
          message = std::string("unknown escape \\") + e;
          return false;
      }
      continue;
    }
    uint32_t cp = 0;
    if (!NextCodePoint(line, i, cp)) {
      message = "a string holds bytes that are not UTF-8";
      return false;
    }
    PutCodePoint(token.units, cp);
  }
}

}  // namespace

// Adds to out without clearing it, and on failure the statements before the bad line remain there.
bool SplitStatements(std::string_view text, const std::string& file, std::vector<Statement>& out,
                     std::string& error) {
  // A byte-order mark that some editors put first is no part of the text.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int line_number = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    // Counted for empty and comment lines as well, so a statement's line matches what an editor
    // shows.
    ++line_number;
    Statement statement;
    statement.line = line_number;
    size_t i = 0;
    while (i < line.size()) {
      const char c = line[i];
      if (IsBlank(c)) {
        ++i;
        continue;
      }
      if (c == '#') break;
      Token token;
      if (c == '"') {
        ++i;
        std::string message;
        if (!ReadQuoted(line, i, token, message)) {
          error = At(file, line_number, message);
          return false;
        }
        // Catches text stuck to a closing quote, such as "a"b, which would otherwise pass as two
        // tokens.
        if (i < line.size() && !IsBlank(line[i]) && line[i] != '#') {
          error = At(file, line_number, "a string must be followed by a blank");
          return false;
        }
      } else {
        // A word ends at a blank, a quote or '#', so a#b is the word a and a comment. Its units
        // stay empty; only text is set.
        const size_t word_start = i;
        while (i < line.size() && !IsBlank(line[i]) && line[i] != '"' && line[i] != '#') ++i;
        token.text = std::string(line.substr(word_start, i - word_start));
        // Taken as unsigned so that bytes from 0x80 up compare as large values and are refused.
        for (unsigned char u : token.text) {
          if (u < 0x20 || u >= 0x7F) {
            error = At(file, line_number, "a word holds a character that is not plain ASCII; quote it");
            return false;
          }
        }
      }
      statement.tokens.push_back(std::move(token));
    }
    // Lines without tokens are dropped, so a statement has at least one token.
    if (!statement.tokens.empty()) out.push_back(std::move(statement));
    if (end == text.size()) break;
    start = end + 1;
  }
  return true;
}

// Writes the escapes ReadQuoted understands, so that control characters and quotes can stand on
// one source line.
std::string QuoteUtf16(std::u16string_view units) {
  std::string out = "\"";
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u == u'\\') {
      out += "\\\\";
    } else if (u == u'"') {
      out += "\\\"";
    } else if (u == u'\n') {
      out += "\\n";
    } else if (u == u'\r') {
      out += "\\r";
    } else if (u == u'\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(u));
      out += buffer;
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
               units[i + 1] <= 0xDFFF) {
      // Undoes the split in PutCodePoint: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200, which
      // is 0x1F600.
      PutUtf8(out, 0x10000 + ((static_cast<uint32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      // A surrogate without its partner has no UTF-8 form; the escape keeps its exact value.
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(u));
      out += buffer;
    } else {
      PutUtf8(out, u);
    }
  }
  return out + "\"";
}

std::string Utf16ToUtf8(std::u16string_view units) {
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      PutUtf8(out, 0x10000 + ((static_cast<uint32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      // Loses the value of a lone surrogate, unlike QuoteUtf16, which escapes it.
      PutUtf8(out, 0xFFFD);
    } else {
      PutUtf8(out, u);
    }
  }
  return out;
}

// Accepts decimal or 0x hex with an optional minus, from -0x80000000 to 0xFFFFFFFF, so signed and
// unsigned fields can share it.
std::optional<uint32_t> ParseU32(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  int base = 10;
  // A bare "0x" isn't long enough to count as hex; it is then read as decimal and fails at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  // Parsed in 64 bits so that the range checks below see the true value.
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (negative) {
    if (value > 0x80000000ull) return std::nullopt;
    // Two's complement by unsigned wrap-around: -1 becomes 0xFFFFFFFF.
    return static_cast<uint32_t>(0u - static_cast<uint32_t>(value));
  }
  if (value > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<uint32_t>(value);
}

// Keeps the 32 bits as they are, so 0xFFFFFFFF is accepted and reads as -1.
std::optional<int32_t> ParseI32(std::string_view text) {
  const std::optional<uint32_t> value = ParseU32(text);
  if (!value) return std::nullopt;
  return static_cast<int32_t>(*value);
}

std::optional<float> ParseFloat(std::string_view text) {
  // std::from_chars does not take a leading plus, so it is removed first.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  float value = 0.0f;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string FormatFloat(float value) {
  char buffer[64];
  // Without a precision, std::to_chars gives the shortest text that reads back as the same float.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return "0";
  std::string out(buffer, end);
  // A bare integer reads as one; a point keeps the field's kind plain to see.
  if (out.find_first_of(".eEn") == std::string::npos) out += ".0";
  return out;
}

std::string FormatHex(uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", value);
  return buffer;
}

// Four characters are the tag itself, first one in the high byte: "ABCD" is 0x41424344. A hex tag
// needs all eight digits, so its length keeps the two apart.
std::optional<uint32_t> ParseTag(std::string_view text) {
  if (text.size() == 4) {
    uint32_t tag = 0;
    for (char c : text) tag = (tag << 8) | static_cast<uint8_t>(c);
    return tag;
  }
  if (text.size() == 10 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return ParseU32(text);
  return std::nullopt;
}

std::string FormatTag(uint32_t tag) {
  std::string letters = TagLetters(tag);
  for (char c : letters) {
    // These characters would not survive as a plain word in SplitStatements. Where char is signed,
    // bytes from 0x80 up are negative and the first test catches them.
    if (c <= ' ' || c >= 0x7F || c == '"' || c == '#') return FormatHex(tag);
  }
  return letters;
}

std::string TagLetters(uint32_t tag) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((tag >> shift) & 0xFF));
  return out;
}

std::string HexBytes(const uint8_t* data, size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out.push_back(' ');
    out.push_back(kDigits[data[i] >> 4]);
    out.push_back(kDigits[data[i] & 15]);
  }
  return out;
}

// Adds to out, and bytes read before a bad digit stay there.
bool ParseHexBytes(std::string_view text, std::vector<uint8_t>& out) {
  int high = -1;
  for (char c : text) {
    if (IsBlank(c)) {
      // Blanks may stand between pairs but not inside one: "01 02" is fine, "0 1" is not.
      if (high >= 0) return false;
      continue;
    }
    const int d = HexDigit(c);
    if (d < 0) return false;
    if (high < 0) {
      high = d;
    } else {
      out.push_back(static_cast<uint8_t>(high * 16 + d));
      high = -1;
    }
  }
  // A digit left without its partner makes the whole text fail.
  return high < 0;
}

}  // namespace rc

namespace rc {

// Adds no mark or terminator of its own. A byte-order mark in the source is kept, unlike in
// SplitStatements: EF BB BF becomes FF FE.
bool CompileUtf16Text(std::string_view source, const std::string& source_name, std::vector<uint8_t>& out,
                      std::string& error) {
  out.clear();
  const auto put = [&out](uint32_t unit) {
    out.push_back(static_cast<uint8_t>(unit & 0xFF));
    out.push_back(static_cast<uint8_t>(unit >> 8));
  };
  int line = 1;
  size_t i = 0;
  while (i < source.size()) {
    // Every carriage return is dropped and each LF writes CR LF, so both kinds of line ending give
    // the same output.
    if (source[i] == '\r') {
      ++i;
      continue;
    }
    if (source[i] == '\n') {
      put('\r');
      put('\n');
      ++line;
      ++i;
      continue;
    }
    uint32_t cp = 0;
    if (!NextCodePoint(source, i, cp)) {
      error = source_name + ":" + std::to_string(line) + ": the text is not UTF-8";
      return false;
    }
    if (cp >= 0x10000) {
      put(0xD800 + ((cp - 0x10000) >> 10));
      put(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      put(cp);
    }
  }
  return true;
}

}  // namespace rc
