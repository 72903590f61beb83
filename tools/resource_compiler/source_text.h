#pragma once
// The text side of the resource tools: the statements of a source file, the
// values they hold, and the way the dumper writes values back so that the
// compiler reads them as they were.
//
// A source is a run of lines. '#' starts a comment (outside quotes). A line
// is a statement of words and quoted strings; a string takes the escapes \\ \"
// \n \r \t and \uXXXX (one UTF-16 unit, any but zero). Source files are UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rc {

struct Token {
  std::string text;      // a word, or a string's content as UTF-8
  std::u16string units;  // a string's content as UTF-16 (escapes applied)
  bool quoted = false;   // written in quotes
};

struct Statement {
  int line = 0;
  std::vector<Token> tokens;
};

// Splits a source into its statements (comment-only and empty lines are
// dropped). False with "<file>:<line>: <message>" in error on a broken line.
bool SplitStatements(std::string_view text, const std::string& file, std::vector<Statement>& out,
                     std::string& error);

// UTF-16 units to a quoted source string, escaping what the splitter would
// not read back as it is (controls, quotes, backslashes, lone surrogates).
std::string QuoteUtf16(std::u16string_view units);
// Plain UTF-8 of the units (lone surrogates become U+FFFD), for messages.
std::string Utf16ToUtf8(std::u16string_view units);

// A 32-bit integer: decimal (with '-') or 0x hex, from -2^31 to 2^32-1;
// negative values are stored as their two's complement.
std::optional<uint32_t> ParseU32(std::string_view text);
std::optional<int32_t> ParseI32(std::string_view text);
// A decimal real number as C reads it (never locale dependent).
std::optional<float> ParseFloat(std::string_view text);
// The shortest text ParseFloat reads back as the same float.
std::string FormatFloat(float value);
std::string FormatHex(uint32_t value);  // 0x%08X

// A four-letter tag word ("imwg"), first letter in the top byte, or a 0x
// number for tags that are no letters.
std::optional<uint32_t> ParseTag(std::string_view text);
// Letters when all four are printable and not a blank or quote, else 0x hex.
std::string FormatTag(uint32_t tag);
// The four letters, first first, as they read in messages.
std::string TagLetters(uint32_t tag);

// A UTF-8 text file as the program's UTF-16 text files are stored: little-endian
// units without a byte-order mark, every line ended by CR LF. False with
// "<file>:<line>: <message>" for text that is not UTF-8.
bool CompileUtf16Text(std::string_view source, const std::string& source_name, std::vector<uint8_t>& out,
                      std::string& error);

// Bytes as pairs of hex digits, and back (blanks between pairs optional).
std::string HexBytes(const uint8_t* data, size_t count);
bool ParseHexBytes(std::string_view text, std::vector<uint8_t>& out);

}  // namespace rc
