#include "tools/resource_compiler/string_file.h"

#include <map>
#include <optional>

#include "tools/resource_compiler/resource_compiler.h"
#include "tools/resource_compiler/source_text.h"

namespace rc {
namespace {

bool HasLineBreak(const std::u16string& text) {
  return text.find_first_of(u"\r\n") != std::u16string::npos;
}

bool IsPlainWord(const std::u16string& name) {
  if (name.empty()) return false;
  for (char16_t u : name) {
    if (u <= u' ' || u >= 0x7F || u == u'"' || u == u'#') return false;
  }
  return true;
}

}  // namespace

bool CompileStrings(std::string_view source, const std::string& source_name, std::vector<uint8_t>& out,
                    std::string& error) {
  out.clear();
  std::vector<Statement> statements;
  if (!SplitStatements(source, source_name, statements, error)) return false;
  std::map<uint32_t, int> ids;
  std::map<std::u16string, int> names;
  for (const Statement& s : statements) {
    const auto fail = [&](const std::string& message) {
      error = source_name + ":" + std::to_string(s.line) + ": " + message;
      out.clear();
      return false;
    };
    if ((s.tokens.size() != 3 && s.tokens.size() != 5) || !s.tokens[2].quoted ||
        (s.tokens.size() == 5 && (s.tokens[3].quoted || s.tokens[3].text != "value"))) {
      return fail("expected: <id> <name> \"<text>\" [value <number>]");
    }
    const std::optional<uint32_t> id = s.tokens[0].quoted ? std::nullopt : ParseU32(s.tokens[0].text);
    if (!id) return fail("the id must be a 32-bit integer, not '" + s.tokens[0].text + "'");
    uint32_t value = 0;
    if (s.tokens.size() == 5) {
      const std::optional<uint32_t> v = s.tokens[4].quoted ? std::nullopt : ParseU32(s.tokens[4].text);
      if (!v) return fail("the value must be a 32-bit integer");
      value = *v;
    }
    const std::u16string name =
        s.tokens[1].quoted ? s.tokens[1].units : std::u16string(s.tokens[1].text.begin(), s.tokens[1].text.end());
    const std::u16string& text = s.tokens[2].units;
    if (HasLineBreak(name) || HasLineBreak(text)) return fail("a string file's lines hold no line breaks");
    if (const auto seen = ids.find(*id); seen != ids.end()) {
      return fail("the id " + FormatHex(*id) + " is given on line " + std::to_string(seen->second) + " already");
    }
    if (const auto seen = names.find(name); seen != names.end()) {
      return fail("the name '" + Utf16ToUtf8(name) + "' is given on line " + std::to_string(seen->second) +
                  " already");
    }
    ids.emplace(*id, s.line);
    names.emplace(name, s.line);
    PutU32(out, *id);
    PutU32(out, value);
    PutUnits(out, name);
    PutUnits(out, u"\r\n");
    PutUnits(out, text);
    PutUnits(out, u"\r\n");
  }
  return true;
}

bool DumpStrings(const std::vector<uint8_t>& file, std::string& out, std::string& error) {
  out.clear();
  size_t pos = 0;
  const auto u32 = [&](uint32_t& v) {
    v = static_cast<uint32_t>(file[pos]) | (static_cast<uint32_t>(file[pos + 1]) << 8) |
        (static_cast<uint32_t>(file[pos + 2]) << 16) | (static_cast<uint32_t>(file[pos + 3]) << 24);
    pos += 4;
  };
  // One UTF-16 line and its break; false when the data ends first.
  const auto line = [&](std::u16string& text) {
    text.clear();
    while (file.size() - pos >= 2) {
      const char16_t u = static_cast<char16_t>(file[pos] | (file[pos + 1] << 8));
      pos += 2;
      if (u == u'\r' || u == u'\n') {
        const char16_t pair = u == u'\r' ? u'\n' : u'\r';
        if (file.size() - pos >= 2 && static_cast<char16_t>(file[pos] | (file[pos + 1] << 8)) == pair) pos += 2;
        return true;
      }
      text.push_back(u);
    }
    return false;
  };
  while (file.size() - pos > 8) {
    const size_t record = pos;
    uint32_t id = 0, value = 0;
    u32(id);
    u32(value);
    std::u16string name, text;
    if (!line(name) || !line(text)) {
      error = "the record at offset " + std::to_string(record) + " has a line without its line break";
      return false;
    }
    out += FormatHex(id) + " " + (IsPlainWord(name) ? Utf16ToUtf8(name) : QuoteUtf16(name)) + " " + QuoteUtf16(text);
    if (value != 0) out += " value " + std::to_string(value);
    out += "\n";
  }
  if (pos < file.size()) out += "# " + std::to_string(file.size() - pos) + " bytes at the end are no record\n";
  return true;
}

}  // namespace rc
